#include "ui/verify_dialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/clock.h"
#include "platform/paths.h"
#include "program/title.h"

namespace corvelle::ui {
namespace {

using engine::TSetCheck;

QString Native(const std::string& text) {
  return QFile::decodeName(QByteArray::fromStdString(text));
}

// The record's age as local time; the packed number when it is no moment.
QString AgeText(std::int64_t age) {
  if (age >= INT32_MIN && age <= INT32_MAX)
    if (const auto moment = platform::FromDosDateTime(static_cast<std::int32_t>(age)))
      return QDateTime::fromSecsSinceEpoch(*moment).toString("yyyy-MM-dd HH:mm:ss");
  return QString::number(age);
}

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
                              : TVerifyDialog::tr("foreign: %1").arg(Native(v.reason));
    case engine::TSeenState::Extra:
      return TVerifyDialog::tr("past the set's end");
  }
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

QString ChecksumText(const TSetCheck& check) {
  if (check.listStatus == engine::TListStatus::Absent)
    return check.dataRead ? TVerifyDialog::tr(
                                "not checked: no checksum list beside the volumes "
                                "(every volume was read)")
                          : TVerifyDialog::tr("not checked: no checksum list beside the volumes");
  if (check.listStatus != engine::TListStatus::Ok)
    return TVerifyDialog::tr("not checked: %1 is unusable").arg(Native(check.listName));
  return check.hashesChecked
             ? TVerifyDialog::tr("every volume checked against %1").arg(Native(check.listName))
             : TVerifyDialog::tr("partly checked against %1").arg(Native(check.listName));
}

QString RangeText(const engine::TMissingRange& range) {
  if (!range.last) return TVerifyDialog::tr("%1 and later").arg(range.first);
  if (*range.last == range.first) return QString::number(range.first);
  return TVerifyDialog::tr("%1 to %2").arg(range.first).arg(*range.last);
}

// A label that wraps and can be selected, for texts that name files.
QLabel* TextLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);  // owned by the dialog
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

TVerifyDialog::TVerifyDialog(const std::string& picked, const TSetCheck& check, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(tr("Verify Set - %1").arg(program::kProgramTitle));
  auto* layout = new QVBoxLayout(this);

  // The verdict first, with a picture that says it before the words do.
  const bool readable = check.status == engine::TSetCheckStatus::Ok;
  const QString pickedName = Native(platform::FileNamePart(picked));
  switch (check.status) {
    case engine::TSetCheckStatus::Ok:
      verdict_ = check.Restorable()
                     ? tr("The set is complete: a restore would succeed.")
                     : tr("The set is incomplete or damaged: a restore would not succeed.");
      break;
    case engine::TSetCheckStatus::NoSuchVolume:
      verdict_ = tr("%1 is no longer there.").arg(pickedName);
      break;
    case engine::TSetCheckStatus::NotSplitFile:
      verdict_ = tr("%1 is not a volume: it holds no valid volume record.").arg(pickedName);
      break;
    case engine::TSetCheckStatus::Unreadable:
      verdict_ = tr("%1 cannot be read.").arg(pickedName);
      break;
  }
  auto* head = new QHBoxLayout;
  auto* picture = new QLabel(this);
  const QStyle::StandardPixmap icon =
      check.Restorable() ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxCritical;
  picture->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
  picture->setAlignment(Qt::AlignTop);
  head->addWidget(picture);
  auto* verdict = TextLabel(verdict_, this);
  QFont bold = verdict->font();
  bold.setBold(true);
  verdict->setFont(bold);
  verdict->setObjectName("Verdict");
  head->addWidget(verdict, 1);
  layout->addLayout(head);

  if (readable) {
    auto* facts = new QFormLayout;
    facts->addRow(tr("Set of:"), TextLabel(pickedName, this));
    facts->addRow(
        tr("Source:"),
        TextLabel(tr("%1, %2").arg(Native(check.sourceName)).arg(BytesText(check.sourceSize)),
                  this));
    facts->addRow(tr("Made:"), TextLabel(AgeText(check.age), this));
    const QString method =
        check.method == engine::TMethod::SingleFile ? tr("Single-File") : tr("Multi-File");
    facts->addRow(tr("Method:"),
                  TextLabel(check.plannedCount
                                ? tr("%1, %2 volumes planned").arg(method).arg(*check.plannedCount)
                                : method,
                            this));
    facts->addRow(tr("Data:"),
                  TextLabel(tr("%1 of %2 bytes%3")
                                .arg(QLocale().toString(static_cast<qlonglong>(check.dataTotal)),
                                     QLocale().toString(static_cast<qlonglong>(check.sourceSize)),
                                     check.lengthsAddUp ? tr(", all of the source") : QString()),
                            this));
    facts->addRow(tr("Checksums:"), TextLabel(ChecksumText(check), this));
    layout->addLayout(facts);
  }

  // What stops a restore, in the engine's own sentences; then what does not.
  for (const std::string& problem : check.problems) {
    auto* line = TextLabel(Native(problem), this);
    line->setStyleSheet("color: #b00000;");
    layout->addWidget(line);
  }
  for (const std::string& notice : check.notices)
    layout->addWidget(TextLabel(tr("Note: %1").arg(Native(notice)), this));

  if (readable) {
    volumes_ = new QTableWidget(0, 5, this);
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
        if (column == 0 || column == 3) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        volumes_->setItem(row, column, cell);
      }
    };
    // The volumes by number, with the missing ones in their place.
    std::size_t next = 0;
    const auto addMissingBefore = [&](std::int64_t number) {
      while (next < check.missing.size() && check.missing[next].first < number) {
        addRow({RangeText(check.missing[next]), QString(), tr("missing"), QString(), QString()},
               true);
        ++next;
      }
    };
    for (const engine::TSeenVolume& v : check.volumes) {
      addMissingBefore(v.number);
      const bool bad = v.state == engine::TSeenState::Foreign ||
                       v.hash == engine::THashState::Mismatch ||
                       v.hash == engine::THashState::Unreadable || v.dataLength < 0;
      addRow({QString::number(v.number), Native(v.fileName), StateText(v),
              v.dataLength >= 0 ? QLocale().toString(static_cast<qlonglong>(v.dataLength))
                                : tr("no record"),
              HashText(v.hash)},
             bad);
    }
    addMissingBefore(INT64_MAX);
    volumes_->resizeColumnsToContents();
    volumes_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(volumes_, 1);
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(readable ? QSize(620, 460) : QSize(420, 140));
}

QString TVerifyDialog::Verdict() const { return verdict_; }

}  // namespace corvelle::ui
