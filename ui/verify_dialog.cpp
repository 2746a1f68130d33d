/*
 * Runs one check of a volume set on a worker thread and shows its progress, verdict and details in
 * a dialog. Check starts the thread, whose callbacks reach the widgets only as calls queued to the
 * dialog's own thread. The last of these is Finish, which joins the thread and then closes the
 * dialog, emits Failed, or fills the window through ShowCheck and emits Checked. Whether a check
 * is running is read from the joinable thread itself, so it counts as running until Finish has
 * joined it. Stopping is a request through a stop source, and closing during a check hides the
 * dialog until Finish arrives.
 */
#include "ui/verify_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <memory>

#include "controls/native_text.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "program/title.h"

namespace corvelle::ui {
namespace {

using engine::TSetCheck;

using controls::FromNative;

// The record's age as local time; the packed number when it is no moment.
QString AgeText(std::int64_t age) {
  // The range is tested before the cast because narrowing drops the upper bits: 4294967297 would
  // become 1 and could pass for a packed time. Both a value outside 32 bits and one that
  // FromDosDateTime rejects fall through to the plain number.
  if (age >= INT32_MIN && age <= INT32_MAX)
    if (const auto moment = platform::FromDosDateTime(static_cast<std::int32_t>(age)))
      return QDateTime::fromSecsSinceEpoch(*moment).toString("yyyy-MM-dd HH:mm:ss");
  return QString::number(age);
}

// The bytes a pass's threads have read, as steps of the dialog's bar.
class TPassProgress {
 public:
  // The bar counts in thousandths, not bytes, because its range is an int and a set's byte total
  // may not fit in one.
  static constexpr int kSteps = 1000;

  // Set before the pass's threads start.
  void SetTotal(std::int64_t total) { total_ = total; }
  // The step `bytes` more take the bar to, once it moves on; -1 while not.
  int Advance(std::int64_t bytes) {
    // The atomic addition returns the sum including this call's bytes, so threads reporting at the
    // same time each work from a different total.
    const std::int64_t done = read_ += bytes;
    // Multiplying before dividing keeps the fraction: with a total of 4000, 1000 bytes read give
    // 1000 * 1000 / 4000 = step 250. A total of zero goes straight to the last step instead of
    // dividing by zero, and the minimum holds the bar at its end if more bytes are reported than
    // announced.
    const int step = total_ > 0
                         ? static_cast<int>(std::min<std::int64_t>(kSteps, done * kSteps / total_))
                         : kSteps;
    int shown = shown_.load();
    // A failed exchange reloads `shown` with the current step, so the loop ends either when this
    // thread has raised the bar or when another has already taken it as far. After a successful
    // exchange `shown` still holds the older step, which is how the return below tells the two
    // apart. At step 250 of a 4000-byte total, two more bytes still give 250 and the result is -1.
    while (step > shown && !shown_.compare_exchange_weak(shown, step)) {
    }
    return step > shown ? step : -1;
  }

 private:
  std::int64_t total_ = 0;
  std::atomic<std::int64_t> read_{0};
  std::atomic<int> shown_{0};
};

QString BytesText(std::int64_t bytes) {
  const QLocale locale;
  return TVerifyDialog::tr("%1 bytes (%2)")
      .arg(locale.toString(static_cast<qlonglong>(bytes)), locale.formattedDataSize(bytes));
}

QString StateText(const engine::TSeenVolume& v) {
  switch (v.state) {
    case engine::TSeenState::Present:
      return TVerifyDialog::tr("present");
    case engine::TSeenState::Foreign:
      return v.reason.empty() ? TVerifyDialog::tr("foreign")
                              : TVerifyDialog::tr("foreign: %1").arg(FromNative(v.reason));
    case engine::TSeenState::Extra:
      return TVerifyDialog::tr("past the set's end");
  }
  // Reached only by a value outside the cases above, which leaves the cell empty. Without a
  // default case, a compiler can warn when a new state is not handled here.
  return {};
}

QString HashText(engine::THashState hash) {
  switch (hash) {
    case engine::THashState::NotChecked:
      return TVerifyDialog::tr("not checked");
    case engine::THashState::Match:
      return TVerifyDialog::tr("matches");
    case engine::THashState::Mismatch:
      return TVerifyDialog::tr("does not match");
    case engine::THashState::Unlisted:
      return TVerifyDialog::tr("not in the list");
    case engine::THashState::Unreadable:
      return TVerifyDialog::tr("unreadable");
  }
  return {};
}

// The tests go from the list's absence, through a list that could not be used, to a usable one.
// Only in the last case does hashesChecked decide between a full and a partial check.
QString ChecksumText(const TSetCheck& check) {
  if (check.listStatus == engine::TListStatus::Absent)
    return check.dataRead ? TVerifyDialog::tr(
                                "not checked: no checksum list beside the volumes "
                                "(every volume was read)")
                          : TVerifyDialog::tr("not checked: no checksum list beside the volumes");
  if (check.listStatus != engine::TListStatus::Ok)
    return TVerifyDialog::tr("not checked: %1 is unusable").arg(FromNative(check.listName));
  return check.hashesChecked
             ? TVerifyDialog::tr("every volume checked against %1").arg(FromNative(check.listName))
             : TVerifyDialog::tr("partly checked against %1").arg(FromNative(check.listName));
}

// A range without a last number is open-ended. Otherwise 4 to 4 is shown as "4", and 4 to 6 as "4
// to 6".
QString RangeText(const engine::TMissingRange& range) {
  if (!range.last) return TVerifyDialog::tr("%1 and later").arg(range.first);
  if (*range.last == range.first) return QString::number(range.first);
  return TVerifyDialog::tr("%1 to %2").arg(range.first).arg(*range.last);
}

// A label that wraps and can be selected, for texts that name files.
QLabel* TextLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);  // owned by the dialog
  label->setWordWrap(true);
  // QLabel would otherwise guess the format, and a file name that looks like markup would be
  // rendered instead of shown as it is.
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// What the dialog says of a picked file it could not check.
QString UnreadText(engine::TSetCheckStatus status, const std::string& picked) {
  const QString name = FromNative(platform::FileNamePart(picked));
  switch (status) {
    // Ok has no sentence of its own and gives an empty string, so callers use this text only for
    // the other states.
    case engine::TSetCheckStatus::Ok:
      break;
    case engine::TSetCheckStatus::NoSuchVolume:
      return TVerifyDialog::tr("%1 is no longer there.").arg(name);
    case engine::TSetCheckStatus::NotSplitFile:
      return TVerifyDialog::tr("%1 is not a volume: it holds no valid volume record.").arg(name);
    case engine::TSetCheckStatus::Unreadable:
      return TVerifyDialog::tr("%1 cannot be read.").arg(name);
  }
  return {};
}

}  // namespace

TVerifyDialog::TVerifyDialog(platform::FileSystem& fs, const std::string& picked, QWidget* parent)
    : QDialog(parent), fs_(fs), picked_(picked) {
  setWindowTitle(tr("Verify Set - %1").arg(program::kProgramTitle));
  layout_ = new QVBoxLayout(this);

  // The verdict first, with a picture that says it before the words do.
  auto* head = new QHBoxLayout;
  picture_ = new QLabel(this);
  picture_->setAlignment(Qt::AlignTop);
  picture_->setFixedSize(32, 32);
  head->addWidget(picture_);
  verdictLabel_ = TextLabel(QString(), this);
  QFont bold = verdictLabel_->font();
  bold.setBold(true);
  verdictLabel_->setFont(bold);
  verdictLabel_->setObjectName("Verdict");
  head->addWidget(verdictLabel_, 1);
  layout_->addLayout(head);

  progress_ = new QProgressBar(this);
  progress_->setObjectName("Progress");
  layout_->addWidget(progress_);

  // An empty placeholder that holds the place in the layout, so ShowCheck can swap in the results
  // the same way after the first check as after later ones.
  body_ = new QWidget(this);
  layout_->addWidget(body_, 1);

  // What corvelle-cli verify --data does: without a checksum list, only
  // the records are read unless every volume is to be read to its end.
  dataChoice_ = new QCheckBox(tr("Check the data: read every volume to its end"), this);
  dataChoice_->setObjectName("DataChoice");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  checkButton_ = buttons->addButton(tr("Check Again"), QDialogButtonBox::ActionRole);
  checkButton_->setObjectName("CheckAgain");
  stopButton_ = buttons->addButton(tr("Stop"), QDialogButtonBox::ActionRole);
  stopButton_->setObjectName("Stop");
  connect(checkButton_, &QPushButton::clicked, this, &TVerifyDialog::Check);
  connect(stopButton_, &QPushButton::clicked, this, &TVerifyDialog::Stop);
  // The Close button goes through the dialog's own reject, so it gets the same handling of a
  // running check as Escape does.
  connect(buttons, &QDialogButtonBox::rejected, this, &TVerifyDialog::reject);
  auto* foot = new QHBoxLayout;
  foot->addWidget(dataChoice_, 1);
  foot->addWidget(buttons);
  layout_->addLayout(foot);
  resize(620, 460);
  // Comes last because Check uses the widgets made above. The creator can still connect to Checked
  // and Failed afterwards: Finish is queued, so it cannot run before control returns to the event
  // loop.
  Check();
}

// The thread uses this object and its file system reference, so it must end before the members go.
// Destroying a std::thread that is still joinable would also terminate the program.
TVerifyDialog::~TVerifyDialog() {
  stop_.request_stop();
  if (checker_.joinable()) checker_.join();
}

void TVerifyDialog::Check() {
  // Assigning to checker_ while it is still joinable would terminate the program, so a second call
  // has to be turned away here.
  if (Checking()) return;
  // A stop source cannot be reset once a stop was requested. Each check takes a new one, before
  // any token is drawn from it, or a check after a stopped one would end at once.
  stop_ = std::stop_source();
  engine::TSetCheckOptions options;
  options.readData = dataChoice_->isChecked();
  options.stop = stop_.get_token();
  // Called in the course of the worker's check, so the bar is not touched directly. The first
  // report also gives the bar a real range, which ends its busy display.
  options.onVolumeRead = [this](std::size_t read, std::size_t total) {
    QMetaObject::invokeMethod(
        this,
        [this, read, total] {
          progress_->setRange(0, static_cast<int>(total));
          progress_->setValue(static_cast<int>(read));
        },
        Qt::QueuedConnection);
  };
  const QString name = FromNative(platform::FileNamePart(picked_));
  ShowVerdict(tr("Checking the set of %1...").arg(name), std::nullopt);
  progress_->setFormat(tr("%v of %m volumes read"));
  progress_->setRange(0, 0);  // busy until the first volume is read
  progress_->show();
  dataChoice_->setEnabled(false);
  checkButton_->setEnabled(false);
  stopButton_->setEnabled(true);
  stopButton_->setDefault(true);
  engine::TScanOptions scanOptions;
  scanOptions.control.threads = engine::PassThreadsFor(fs_);
  // The token is captured by value and shares the state of stop_, so one request reaches both the
  // set check and the recovery pass.
  scanOptions.control.stopRequested = [stop = stop_.get_token()] { return stop.stop_requested(); };
  // Where the set has recovery volumes, they and the data volumes are read
  // once more against the recovery record: the bar starts again and counts
  // that pass's bytes.
  auto pass = std::make_shared<TPassProgress>();
  // The total is stored directly, since the reading threads need it for their first Advance, while
  // the widget changes are queued. They are posted before the pass reports any bytes, so the bar
  // has its new range before the first step arrives. Both callbacks share `pass`, which must
  // outlive this method because Check returns while the thread is running.
  scanOptions.onHashing = [this, pass, name](std::int64_t total) {
    pass->SetTotal(total);
    QMetaObject::invokeMethod(
        this,
        [this, name] {
          ShowVerdict(tr("Checking the set of %1 against its recovery volumes...").arg(name),
                      std::nullopt);
          progress_->setFormat(QStringLiteral("%p%"));
          progress_->setRange(0, TPassProgress::kSteps);
          progress_->setValue(0);
        },
        Qt::QueuedConnection);
  };
  // Posting only when the step rises limits a pass to at most 1000 queued updates, however many
  // small reads it reports.
  scanOptions.control.progress = [this, pass](std::int64_t bytes) {
    if (const int step = pass->Advance(bytes); step >= 0)
      QMetaObject::invokeMethod(
          this, [this, step] { progress_->setValue(step); }, Qt::QueuedConnection);
  };
  // The options are copied into the thread because the locals end with this method. An exception
  // that left the thread function would terminate the program, so its text is carried to Finish
  // instead, with `set` left empty as the sign of failure.
  checker_ = std::thread([this, options, scanOptions] {
    std::optional<program::TVerifiedSet> set;
    std::string failure;
    try {
      set = program::VerifySet(fs_, picked_, options, scanOptions);
      // A stop during the recovery scan leaves it partial: the check says so.
      if (options.stop.stop_requested()) set->check.stopped = true;
    } catch (const std::exception& error) {
      failure = error.what();
    }
    // The lambda is mutable so that the result can be moved on rather than copied. Finish must run
    // on the dialog's thread, since it joins this one, and being posted last it comes after the
    // progress updates queued before it.
    QMetaObject::invokeMethod(
        this, [this, set = std::move(set), failure]() mutable { Finish(std::move(set), failure); },
        Qt::QueuedConnection);
  });
}

// Only asks: the check still counts as running until Finish, and the disabled button shows that
// the request was taken.
void TVerifyDialog::Stop() {
  if (!Checking()) return;
  stop_.request_stop();
  stopButton_->setEnabled(false);
}

// During a check this leaves the dialog alive but hidden; Finish sees closing_ and does the real
// reject.
void TVerifyDialog::reject() {
  if (!Checking()) {
    QDialog::reject();
    return;
  }
  // Not waited for here: a read of a slow disk may take a while yet.
  closing_ = true;
  Stop();
  hide();
}

// Accepting the event could delete a dialog that has Qt::WA_DeleteOnClose set, and the destructor
// would then block the window's thread until the check ended.
void TVerifyDialog::closeEvent(QCloseEvent* event) {
  if (!Checking()) {
    QDialog::closeEvent(event);
    return;
  }
  reject();
  event->ignore();  // not deleted before the check has ended
}

void TVerifyDialog::Finish(std::optional<program::TVerifiedSet> set, const std::string& failure) {
  // Joined first, since this is what makes Checking() false. Otherwise the reject below, a
  // receiver that closes the dialog, or a new Check would still find a check running. The wait is
  // short because posting this call was the thread's last step.
  checker_.join();
  progress_->hide();
  dataChoice_->setEnabled(true);
  checkButton_->setEnabled(true);
  stopButton_->setEnabled(false);
  checkButton_->setDefault(true);
  // The user has already dismissed the dialog, so neither Checked nor Failed is emitted and the
  // result is dropped.
  if (closing_) {
    closing_ = false;
    QDialog::reject();
    return;
  }
  if (!set) {
    emit Failed(QString::fromUtf8(failure));
    return;
  }
  // No data volume to read: what the recovery record says stands for them.
  if (set->recovery && set->check.status != engine::TSetCheckStatus::Ok)
    program::StandInFromRecord(*set, UnreadText(set->check.status, picked_).toStdString());
  ShowCheck(*set);
  emit Checked(set->check, set->Verdict());
}

// Without an icon the picture is cleared, so the last check's picture does not stand beside the
// text of a check in progress.
void TVerifyDialog::ShowVerdict(const QString& text, std::optional<QStyle::StandardPixmap> icon) {
  verdict_ = text;
  verdictLabel_->setText(text);
  if (icon)
    picture_->setPixmap(style()->standardIcon(*icon).pixmap(32, 32));
  else
    picture_->clear();
}

// An unreadable picked file takes precedence over a stop, and a stop over the verdict, because a
// partial check cannot support one. A stopped check still lists what it found below.
void TVerifyDialog::ShowCheck(const program::TVerifiedSet& set) {
  const TSetCheck& check = set.check;
  const bool readable = check.status == engine::TSetCheckStatus::Ok;
  const QString pickedName = FromNative(platform::FileNamePart(picked_));
  recoveryLine_.clear();
  if (!readable)
    ShowVerdict(UnreadText(check.status, picked_), QStyle::SP_MessageBoxCritical);
  else if (check.stopped)
    ShowVerdict(tr("The check was stopped before it was done."), QStyle::SP_MessageBoxWarning);
  else
    switch (set.Verdict()) {
      case program::TRestoreVerdict::AsIs:
        ShowVerdict(tr("The set is complete: a restore would succeed."),
                    QStyle::SP_DialogApplyButton);
        break;
      case program::TRestoreVerdict::ByRebuilding:
        ShowVerdict(
            tr("The set is damaged, but its recovery volumes can rebuild it: a restore would "
               "succeed."),
            QStyle::SP_MessageBoxWarning);
        // The recovery record is used here without a test, so this case relies on ByRebuilding
        // being given only to a set that has one. The Lost case tests for it, as a set can be lost
        // without any recovery volumes.
        recoveryLine_ = tr("Missing or damaged volumes: %1. A rebuild takes %2 of the %3 good "
                           "recovery volumes.")
                            .arg(set.recovery->DataLost())
                            .arg(set.recovery->RecoveryNeeded())
                            .arg(set.recovery->RecoveryGood());
        break;
      case program::TRestoreVerdict::Lost:
        ShowVerdict(tr("The set is incomplete or damaged: a restore would not succeed."),
                    QStyle::SP_MessageBoxCritical);
        if (set.recovery)
          recoveryLine_ = tr("Missing or damaged volumes: %1. Good recovery volumes: %2, too "
                             "few to rebuild.")
                              .arg(set.recovery->DataLost())
                              .arg(set.recovery->RecoveryGood());
        break;
    }

  // What this check found takes the place of what the last one did.
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout_->replaceWidget(body_, body);
  delete body_;
  body_ = body;
  // The old table was a child of the body just deleted, so the pointer is cleared before anything
  // can use it. It stays null when the picked file could not be checked.
  volumes_ = nullptr;
  // A file that could not be checked leaves only Close to choose, so the controls for another
  // check are hidden.
  dataChoice_->setVisible(readable);
  checkButton_->setVisible(readable);
  stopButton_->setVisible(readable);

  if (!recoveryLine_.isEmpty()) {
    auto* line = TextLabel(recoveryLine_, body);
    line->setObjectName("RecoveryLine");
    layout->addWidget(line);
  }
  if (readable) {
    auto* facts = new QFormLayout;
    facts->addRow(tr("Set of:"), TextLabel(pickedName, body));
    facts->addRow(
        tr("Source:"),
        TextLabel(tr("%1, %2").arg(FromNative(check.sourceName)).arg(BytesText(check.sourceSize)),
                  body));
    facts->addRow(tr("Made:"), TextLabel(AgeText(check.age), body));
    const QString method =
        check.method == engine::TMethod::SingleFile ? tr("Single-File") : tr("Multi-File");
    facts->addRow(tr("Method:"),
                  TextLabel(check.plannedCount
                                ? tr("%1, %2 volumes planned").arg(method).arg(*check.plannedCount)
                                : method,
                            body));
    facts->addRow(tr("Data:"),
                  TextLabel(tr("%1 of %2 bytes%3")
                                .arg(QLocale().toString(static_cast<qlonglong>(check.dataTotal)),
                                     QLocale().toString(static_cast<qlonglong>(check.sourceSize)),
                                     check.lengthsAddUp ? tr(", all of the source") : QString()),
                            body));
    facts->addRow(tr("Checksums:"), TextLabel(ChecksumText(check), body));
    layout->addLayout(facts);
  }

  // What stops a restore, in the engine's own sentences; then what does not.
  for (const std::string& problem : check.problems) {
    auto* line = TextLabel(FromNative(problem), body);
    line->setStyleSheet("color: #b00000;");
    layout->addWidget(line);
  }
  for (const std::string& notice : check.notices)
    layout->addWidget(TextLabel(tr("Note: %1").arg(FromNative(notice)), body));

  if (!readable) {
    layout->addStretch(1);
    // A widget added to a dialog that is already visible stays hidden until it is shown
    // explicitly.
    body->show();
    resize(420, 140);
    return;
  }
  volumes_ = new QTableWidget(0, 5, body);
  volumes_->setObjectName("Volumes");
  volumes_->setHorizontalHeaderLabels(
      {tr("Volume"), tr("File"), tr("State"), tr("Data bytes"), tr("Checksum")});
  volumes_->verticalHeader()->hide();
  volumes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  volumes_->setSelectionBehavior(QAbstractItemView::SelectRows);
  const auto addRow = [this](const QStringList& cells, bool bad) {
    const int row = volumes_->rowCount();
    volumes_->insertRow(row);
    for (int column = 0; column < cells.size(); ++column) {
      auto* cell = new QTableWidgetItem(cells[column]);  // owned by the table
      if (bad) cell->setForeground(QColor(0xb0, 0, 0));
      // Columns 0 and 3 hold the volume numbers and byte counts, which are aligned right so their
      // digits line up.
      if (column == 0 || column == 3) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      volumes_->setItem(row, column, cell);
    }
  };
  // The volumes by number, with the missing ones in their place.
  std::size_t next = 0;
  // Merges the missing ranges into the volume rows, with `next` keeping its place between calls.
  // Both lists must be in ascending order. With volumes 1, 2 and 5 and a missing range of 3 to 4,
  // the call for 5 finds 3 < 5 and adds the range's row just before it.
  const auto addMissingBefore = [&](std::int64_t number) {
    while (next < check.missing.size() && check.missing[next].first < number) {
      addRow({RangeText(check.missing[next]), QString(), tr("missing"), QString(), QString()},
             true);
      ++next;
    }
  };
  for (const engine::TSeenVolume& v : check.volumes) {
    addMissingBefore(v.number);
    // Red marks a foreign volume, a failed or unreadable checksum, or a negative length, which
    // means that no record was found. A volume past the set's end, or one whose checksum is
    // unlisted or unchecked, is not marked for that alone.
    const bool bad = v.state == engine::TSeenState::Foreign ||
                     v.hash == engine::THashState::Mismatch ||
                     v.hash == engine::THashState::Unreadable || v.dataLength < 0;
    addRow({QString::number(v.number), FromNative(v.fileName), StateText(v),
            v.dataLength >= 0 ? QLocale().toString(static_cast<qlonglong>(v.dataLength))
                              : tr("no record"),
            HashText(v.hash)},
           bad);
  }
  // Adds the ranges that start after the last volume found, including an open-ended one.
  addMissingBefore(INT64_MAX);
  volumes_->resizeColumnsToContents();
  volumes_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(volumes_, 1);
  body->show();
}

QString TVerifyDialog::Verdict() const { return verdict_; }

}  // namespace corvelle::ui
