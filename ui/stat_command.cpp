// The Stat command of the main window (the same command as inspect/ and cli/
// stat_command, at the window layer): the input path's tests, then the
// volume's record in the stat dialog. Runs on this thread, also while a job runs.
#include <QFile>

#include "controls/window_style.h"
#include "inspect/stat_command.h"
#include "program/status_codes.h"
#include "ui/MainDlg.h"
#include "ui_MainDlg.h"

namespace corvelle::ui {

void TMainDialog::ViewStat1Click() {
  try {
    const std::string path = QFile::encodeName(ui_->EditIn->text()).toStdString();
    if (const unsigned status = inspect::TestStatInput(path, *fs_)) {
      ShowErr(status);
      return;
    }
    ShowStat(path);
  } catch (const std::exception& error) {
    ShowDefaultError(*prompt_, this, error);
  }
}

void TMainDialog::ShowStat(const std::string& path) {
  inspect::TStatReading reading;
  {
    const controls::TWaitCursor hourglass;
    reading = inspect::ReadStat(path, *fs_);
  }
  if (!reading.info) {
    ShowErr(reading.status);
    return;
  }
  // The dialog created at start-up; none when its creation failed.
  if (dialogs_.showStat) dialogs_.showStat(*reading.info);
}

}  // namespace corvelle::ui
