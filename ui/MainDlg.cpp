// The main window's creation, menu, status bar and closing.
#include "ui/MainDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

#include "controls/native_text.h"
#include "controls/window_style.h"
#include "platform/launch.h"
#include "platform/paths.h"
#include "program/file_association.h"
#include "program/links.h"
#include "program/program_values.h"
#include "program/settings_file.h"
#include "program/settings_store.h"
#include "program/status_codes.h"
#include "program/title.h"
#include "ui/artwork.h"
#include "ui/job_host.h"
#include "ui/verify_dialog.h"
#include "ui_MainDlg.h"

namespace corvelle::ui {
namespace {
constexpr int kFieldGap = 2;  // between a field and the text beside it

// For a window started without a launcher: the menus open nothing.
program::TLauncher& NoLauncher() {
  class TNoLauncher final : public program::TLauncher {
   public:
    bool OpenDocument(const std::string&) override { return false; }
    void OpenUrl(const std::string&) override {}
  };
  static TNoLauncher launcher;
  return launcher;
}

}  // namespace

TMainDialog::TMainDialog(const TStartOptions& options, QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::TMainDialog>()),
      prompt_(options.prompt ? options.prompt : &MessageBoxPrompt()),
      fs_(options.fileSystem ? options.fileSystem : &platform::SystemFileSystem()),
      launcher_(options.launcher ? options.launcher : &NoLauncher()),
      settingsFile_(options.settingsFile.empty() ? program::SettingsFilePath()
                                                 : options.settingsFile),
      settingsSource_(options.settingsFile.empty() ? program::PrepareUserSettingsFile()
                                                   : options.settingsFile),
      webHost_(program::ReadWebHost(settingsSource_)),
      beep_([] { QApplication::beep(); }) {
  ui_->setupUi(this);
  controls::FitLabelsToText(*this);
  host_ = std::make_unique<TJobHost>(
      TJobWindow{.window = this,
                 .bar = ui_->ProgressBar,
                 .showStatus = [this](unsigned code) { ShowErr(code); },
                 .showStatusWith =
                     [this](unsigned code, const std::string& note) {
                       ShowStatus(QString::fromStdString(program::StatusText(code) + ". " + note));
                     },
                 .reloadFiles = [this] { ReloadListView(); },
                 .close = [this] { close(); },
                 .noticeAfter = options.noticeAfter},
      *prompt_, *fs_);
  FitToScreen();
  volumeIcon_ = ProgramIcon();
  setWindowIcon(volumeIcon_);
  ui_->SButSplit->setIcon(SplitIcon());
  ui_->SButRestore->setIcon(RestoreIcon());
  ui_->SButStat->setIcon(StatIcon());
  // The combo boxes' texts as the form was designed.
  ui_->ComboBoxSize->setEditText("ComboBoxSize");
  ui_->ComboBoxMethod->setEditText("ComboBoxMethod");
  ui_->ComboBoxMode->setEditText("ComboBoxMode");
  StyleOptionsStrip();
  ConnectHandlers();
  // Drops reach the window: the boxes would otherwise take a file's address
  // as text.
  setAcceptDrops(true);
  ui_->EditIn->setAcceptDrops(false);
  ui_->EditOut->setAcceptDrops(false);
  FormCreate(options);
}

TMainDialog::~TMainDialog() {
  // A job still running holds references to this window; let it end first.
  host_.reset();
  delete verifyDialog_;
  program::SelectedFiles().clear();
}

void TMainDialog::FitToScreen() {
  // The screen it opens on: where the pointer is, as window managers place
  // a new window.
  const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  // The frame is known once the window is on screen; before, the style's
  // title bar stands for it.
  QMargins frame(
      frameGeometry().left() - geometry().left(), geometry().top() - frameGeometry().top(),
      frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
  if (frame.isNull()) {
    const int border = 4;
    frame =
        QMargins(border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
  }
  // At a large scale on a small screen the browsing area gives up height
  // and width; the strips keep theirs.
  resize(size().boundedTo(room.size().shrunkBy(frame)).expandedTo(minimumSizeHint()));
  const QSize outer = size().grownBy(frame);
  move(room.topLeft() + QPoint(std::max(0, (room.width() - outer.width()) / 2),
                               std::max(0, (room.height() - outer.height()) / 2)));
}

void TMainDialog::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (fitted_) return;
  fitted_ = true;
  FitToScreen();  // again, with the frame the window has now
}

void TMainDialog::StyleOptionsStrip() {
  // Lime on black in the system's fixed-pitch font.
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  for (QWidget* box :
       std::initializer_list<QWidget*>{ui_->ComboBoxSize, ui_->ComboBoxMethod, ui_->ComboBoxMode,
                                       ui_->EditIn, ui_->EditOut, ui_->EditNum})
    box->setFont(fixed);
  ui_->Panel1->setStyleSheet(
      "QComboBox, QLineEdit { color: lime; background-color: black; selection-color: black;"
      " selection-background-color: lime; }"
      "QComboBox QAbstractItemView { color: lime; background-color: black; }"
      // Disabled, a dimmer lime that still reads well on black (7:1).
      "QLineEdit:disabled { color: #00b000; }");
  // A thin line along the top and the bottom of the tool strip.
  ui_->Panel2->setFrameShape(QFrame::NoFrame);
  ui_->Panel2->setStyleSheet(
      "#Panel2 { border-top: 1px solid palette(mid); border-bottom: 1px solid palette(mid); }");
  ui_->ListView->setIconSize(QSize(16, 16));
  // Six digits in the fixed font need a pixel or two more than the designed
  // width; the right-aligned labels on either side leave them.
  const QLabel& before = *ui_->LabelBlocks;
  const QLabel& after = *ui_->LabelRestore;
  const int afterText =
      after.geometry().right() + 1 - after.fontMetrics().horizontalAdvance(after.text());
  controls::WidenToShow(*ui_->EditNum, controls::WidestText(*ui_->EditNum, "0123456789", 6),
                        before.geometry().right() + kFieldGap, afterText - kFieldGap);
  ui_->EditNum->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]{0,6}"), ui_->EditNum));
}

void TMainDialog::ConnectHandlers() {
  Ui::TMainDialog& f = *ui_;
  connect(f.SButSplit, &QToolButton::clicked, this, &TMainDialog::FileSplitClick);
  connect(f.SButRestore, &QToolButton::clicked, this, &TMainDialog::FileRestoreClick);
  connect(f.SButStat, &QToolButton::clicked, this, &TMainDialog::ViewStat1Click);
  const std::pair<QAction*, void (TMainDialog::*)()> menu[] = {
      {f.FileSplit, &TMainDialog::FileSplitClick},
      {f.MIFileTo, &TMainDialog::FileRestoreClick},
      {f.FileStat, &TMainDialog::ViewStat1Click},
      {f.FileVerify, &TMainDialog::FileVerifyClick},
      {f.MIFileExit, &TMainDialog::Exit1Click},
      {f.MIOptionsPreferences, &TMainDialog::MIOptionsPreferencesClick},
      {f.FileHandling1, &TMainDialog::FileHandling1Click},
      {f.MIOptionsFilters, &TMainDialog::MIOptionsFiltersClick},
      {f.MIOptionsRecovery, &TMainDialog::MIOptionsRecoveryClick},
      {f.MenuItem22, &TMainDialog::MenuItem22Click},
      {f.MenuItem26, &TMainDialog::MenuItem26Click},
      {f.Downloads1, &TMainDialog::Downloads1Click},
      {f.MenuItem28, &TMainDialog::MenuItem28Click},
      {f.MenuItem30, &TMainDialog::MenuItem30Click},
      {f.MenuItem31, &TMainDialog::MenuItem31Click},
      {f.MenuItem33, &TMainDialog::About1Click},
  };
  for (const auto& [action, handler] : menu) connect(action, &QAction::triggered, this, handler);

  connect(f.StatusBar, &TStatusLabel::Clicked, this, &TMainDialog::StatusBarClick);
  connect(f.StatusBar, &TStatusLabel::DoubleClicked, this, &TMainDialog::StatusBarDblClick);

  connect(f.DirTreeFrom, &controls::TDirTree::Changed, this, &TMainDialog::DirTreeChange);
  connect(f.DirTreeFrom, &controls::TDirTree::Clicked, this, &TMainDialog::DirTreeFromClick);
  connect(f.DirTreeTo, &controls::TDirTree::Clicked, this, &TMainDialog::DirTreeToClick);
  connect(f.ListView, &TFileListView::Clicked, this, &TMainDialog::ListViewClick);
  f.ListView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(f.ListView, &QWidget::customContextMenuRequested, this, &TMainDialog::ListViewMenu);

  // The change handlers run for the user's changes only: choosing an entry or
  // typing. Start-up and the preferences dialog set the boxes without them.
  const std::pair<QComboBox*, void (TMainDialog::*)()> combos[] = {
      {f.ComboBoxSize, &TMainDialog::ComboBoxSizeChange},
      {f.ComboBoxMethod, &TMainDialog::ComboBoxMethodChange},
      {f.ComboBoxMode, &TMainDialog::ComboBoxModeChange},
  };
  for (const auto& [box, handler] : combos) {
    box->setCompleter(nullptr);  // the typed text stays as typed, letter case included
    connect(box, &QComboBox::textActivated, this, handler);
    connect(box->lineEdit(), &QLineEdit::textEdited, this, handler);
  }
  // F5 anywhere in the window reads the drives, the folders and the files again.
  auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);  // owned by the window
  connect(refresh, &QShortcut::activated, this, [this] {
    ui_->DirTreeFrom->Refresh();
    ui_->DirTreeTo->Refresh();
    ReloadListView();
  });
  connect(f.CBRestore, &QCheckBox::clicked, this, &TMainDialog::CBRestoreClick);
  connect(f.EditNum, &QLineEdit::textEdited, this, &TMainDialog::EditNumChange);
}

void TMainDialog::FormCreate(const TStartOptions& options) {
  const controls::TWaitCursor hourglass;
  try {
    program::SelectedFiles().clear();
    program::LoadSettings(settingsSource_);
    program::BrowserFound() = platform::BrowserRegistered(options.askDesktopForBrowser);
    ApplySettings(TNoChoice::KeepsDesignText);
    // Step 7, the file list sharing the tree's icons, is done by ReloadListView.
    program::DefVolHandler() = true;
    if (program::Settings().Handler) IsFileHandler();
    OpenCommandLineFile(options.arguments);
    setWindowTitle(program::kProgramTitle);
    ui_->StatusBar->clear();
    if (!program::DefVolHandler()) {
      MakeDefHandler();
      program::DefVolHandler() = true;
    }
  } catch (const std::exception& error) {
    // The window still opens, with what the steps before the error set.
    ShowDefaultError(*prompt_, this, error);
  }
}

void TMainDialog::ApplySettings(TNoChoice noChoice) {
  const program::TSettings& s = program::Settings();
  const std::pair<QComboBox*, std::int32_t> choices[] = {
      {ui_->ComboBoxMethod, s.Method}, {ui_->ComboBoxSize, s.Size}, {ui_->ComboBoxMode, s.Mode}};
  for (const auto& [box, index] : choices) {
    const QSignalBlocker quiet(box);  // no change handler: the user chose nothing
    if (index >= 0 && index < box->count()) {
      box->setCurrentIndex(index);
    } else if (noChoice == TNoChoice::ShowsNothing) {
      box->setCurrentIndex(-1);
      box->setEditText(QString());
    }
  }
  // The block count too, so that "Blocks:" shows what the next split uses;
  // open for typing with the Custom size alone.
  ComboBoxSizeChange();
  ui_->EditNum->setText(QString::number(s.Bytes));
  ui_->CBRestore->setChecked(s.Restore);
}

void TMainDialog::OpenCommandLineFile(const QStringList& arguments) {
  if (!arguments.isEmpty()) OpenSourceFile(arguments.first());
}

void TMainDialog::OpenSourceFile(const QString& argument) {
  const QFileInfo info(argument);
  if (!info.exists() || info.isDir()) return;
  SourcePicked(argument);
  // Selecting the directory refills the file list.
  ui_->DirTreeFrom->SetDirectory(controls::ToNative(info.absolutePath()));
  const QString name = QString::fromStdString(platform::FileNamePart(argument.toStdString()));
  QListWidget* list = ui_->ListView;
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->text() == name) {
      list->setCurrentItem(list->item(row), QItemSelectionModel::ClearAndSelect);
      list->scrollToItem(list->item(row));
      list->setFocus();
      break;
    }
  }
}

void TMainDialog::IsFileHandler() {
  program::IsFileHandler(std::string(program::kVolumeExtension), program::DefVolHandler());
}

void TMainDialog::MakeDefHandler() {
  program::MakeDefHandler(std::string(program::kVolumeExtension));
}

void TMainDialog::ShowErr(unsigned code) {
  ui_->StatusBar->setText(QString::fromStdString(program::StatusText(code)));
  ui_->StatusBar->repaint();
  if (program::Settings().Sound && beep_) beep_();
}

void TMainDialog::ShowStatus(const QString& text) {
  ui_->StatusBar->setText(text);
  ui_->StatusBar->repaint();
  if (program::Settings().Sound && beep_) beep_();
}

void TMainDialog::StatusBarClick() {
  ui_->StatusBar->setText("Smile, clicking here is good for nothing...!");
}

void TMainDialog::StatusBarDblClick() { ui_->StatusBar->clear(); }

void TMainDialog::Exit1Click() { close(); }

void TMainDialog::closeEvent(QCloseEvent* event) {
  // The worker holds this window: the window closes only once it has ended.
  if (!host_->MayClose()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
  emit Closed();
}

void TMainDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
    QMainWindow::keyPressEvent(event);
    return;
  }
  if (host_->Running())
    host_->AskToStopJob();
  else
    ShowErr(program::kStatusNothingToCancel);
}

}  // namespace corvelle::ui
