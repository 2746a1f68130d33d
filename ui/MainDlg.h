#pragma once
// The main window: options strip, source and destination browsing, and the
// split and restore commands; the job they start runs in its job host.
#include <QMainWindow>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/job.h"
#include "platform/files.h"
#include "program/launcher.h"
#include "program/links.h"
#include "ui/prompt.h"

namespace Ui {
class TMainDialog;
}
class QDialog;

namespace corvelle::inspect {
struct TStatInfo;
}

namespace corvelle::ui {

// What the program start hands to the main window.
struct TStartOptions {
  QStringList arguments;      // the command line after the program's name
  std::string settingsFile;   // "" for the user's settings file, made from the shipped one
  TPrompt* prompt = nullptr;  // nullptr for real message boxes
  // The files and drives the commands and jobs use; nullptr for the system's.
  platform::FileSystem* fileSystem = nullptr;
  // What opens the help, the documents and the web pages; nullptr opens
  // nothing. The program's start passes the desktop's handlers.
  program::TLauncher* launcher = nullptr;
  // Whether the desktop is asked for a web browser besides the classes hive;
  // tests leave it out so that the machine's desktop does not decide.
  bool askDesktopForBrowser = true;
  // A job at least this long that ends while the window is in the
  // background is told to the desktop in a notification.
  std::chrono::milliseconds noticeAfter{10000};
};

// The dialogs the menus open. The program's start creates them after the main
// window, as its children; one whose creation failed stays empty, and its
// command then shows nothing.
struct TMainDialogs {
  // Shows a volume's record modally: the stat dialog.
  std::function<void(const inspect::TStatInfo&)> showStat;
  QDialog* about = nullptr;
  QDialog* preferences = nullptr;
  QDialog* fileHandler = nullptr;
};

class TJobHost;
class TVerifyDialog;

class TMainDialog : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainDialog(const TStartOptions& options = {}, QWidget* parent = nullptr);
  ~TMainDialog() override;

  // Hands over the dialogs that the menus and the Stat command open.
  void SetDialogs(const TMainDialogs& dialogs) { dialogs_ = dialogs; }

  // The controls of the form, for the commands and dialogs that read or set them.
  Ui::TMainDialog& Form() { return *ui_; }

  // Shows the text of a status code in the status bar (codes: status_codes.h).
  void ShowErr(unsigned code);
  // Shows a text of its own in the status bar, with the sound as ShowErr.
  void ShowStatus(const QString& text);
  // Refills the file list from the source tree's directory.
  void ReloadListView();

  bool JobRunning() const;
  // The settings file this window loaded ("Corvelle.dat" beside the program).
  const std::string& SettingsFile() const { return settingsFile_; }
  // The web site's host name, read from the settings file at start-up.
  const std::string& WebHost() const { return webHost_; }
  TPrompt& Prompt() { return *prompt_; }
  // The exclamation sound; tests listen instead.
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

 signals:
  // The window has closed: the program ends.
  void Closed();

 public slots:
  // Run menu and tool strip.
  void FileSplitClick();
  void FileRestoreClick();
  void ViewStat1Click();
  // Checks the set of the volume in "In:" without restoring it.
  void FileVerifyClick();
  void Exit1Click();
  // program::Settings menu.
  void MIOptionsPreferencesClick();
  void FileHandling1Click();
  void MIOptionsFiltersClick();
  // How many recovery volumes a split writes: a small dialog, saved to the
  // settings file.
  void MIOptionsRecoveryClick();
  // Internet menu.
  void MenuItem22Click();
  void MenuItem26Click();
  void Downloads1Click();
  // Help menu.
  void MenuItem28Click();
  void MenuItem30Click();
  void MenuItem31Click();
  void About1Click();
  // Status bar.
  void StatusBarClick();
  void StatusBarDblClick();
  // Browsing and options strip.
  void DirTreeChange();
  void DirTreeFromClick();
  void DirTreeToClick();
  void ListViewClick();
  void ComboBoxSizeChange();
  void ComboBoxMethodChange();
  void ComboBoxModeChange();
  void CBRestoreClick();
  void EditNumChange();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // A file dropped on the window becomes "In:"; a folder dropped on the
  // destination tree (or on "Out:") becomes "Out:", elsewhere the source's.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Escape asks to stop the running job.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  enum class TOperation { Split, Restore };

  void FormCreate(const TStartOptions& options);
  // Centres the window on the screen it opens on, made smaller where the
  // screen is (twice the scale on a small screen).
  void FitToScreen();
  void ConnectHandlers();
  void StyleOptionsStrip();
  // Shows the preferences in the options strip. A list whose stored index is
  // none of its entries keeps the text it was designed with at start-up, and
  // shows nothing after the preferences dialog, as the dialog did.
  enum class TNoChoice { KeepsDesignText, ShowsNothing };
  void ApplySettings(TNoChoice noChoice);
  void OpenCommandLineFile(const QStringList& arguments);
  // "In:" takes the file, the source tree shows its directory and the list
  // selects its entry; a path that names no file changes nothing.
  void OpenSourceFile(const QString& path);
  // Opens a document with the desktop's program for it, or tells the user
  // which file it is and where, to open it by hand.
  void OpenDocument(const std::string& path);
  // Opens a page of the web site, or reports that no browser was found.
  void OpenWebPage(program::TWebPage page);
  // The file-type association hooks.
  void IsFileHandler();
  void MakeDefHandler();

  // Reads the record of the volume at the path and shows it in the stat dialog.
  void ShowStat(const std::string& path);
  // Checks the set of the volume at the path in the verify dialog.
  void VerifySet(const std::string& path);
  // The file list's menu on a volume's entry.
  void ListViewMenu(const QPoint& at);

  // "In:" takes a source the user picked (a click in the list, a file
  // dropped, the command line). A name the split completed for an earlier
  // source goes back to its directory, so that the next split completes it
  // for this one.
  void SourcePicked(const QString& path);
  // The split command's own tests before those it shares with the terminal:
  // several files collected, a picked file that has gone. True when the
  // split can go on.
  bool TestPickedSource(const std::string& input);

  // Runs the split or restore command: each input fault it raises becomes
  // its status code, any other error goes to the application's error box.
  void RunCommand(const std::function<void()>& command);
  // Fills the job record from the form and hands it to the job host.
  void StartNewThread(TOperation operation);
  // A split whose earlier run stopped in the destination asks whether to
  // continue it (Yes), start over (No) or not start (Cancel, false).
  bool AskToContinueSplit(engine::TSplitJob& job);

  std::unique_ptr<Ui::TMainDialog> ui_;
  TPrompt* prompt_;
  platform::FileSystem* fs_;
  program::TLauncher* launcher_;
  TMainDialogs dialogs_;
  std::string settingsFile_;    // written by the dialogs, opened by File Filters
  std::string settingsSource_;  // read at start: settingsFile_, or the shipped file
                                // when no user copy could be made
  std::string webHost_;
  QString pickedIn_;  // the source last picked, while "In:" still shows it
  // The name the last split completed, the directory it was completed from,
  // and its source; "Out:" shows it until the user changes it.
  struct TCompletedOut {
    QString directory, completed, source;
  } completedOut_;
  std::function<void()> beep_;
  // What the file list shows for volumes: the picture the desktop shows for
  // the program and its files.
  QIcon volumeIcon_;
  bool fitted_ = false;  // fitted to its screen with its frame, at the first showing
  // The open verify dialog, if any; its check ends before the window goes.
  QPointer<TVerifyDialog> verifyDialog_;
  // Last, so that it goes first: a job still running ends while the form lives.
  std::unique_ptr<TJobHost> host_;
};

}  // namespace corvelle::ui
