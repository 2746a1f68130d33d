// The Stat command of the main window (the same command as inspect/ and cli/
// stat_command, at the window layer): the input path's tests, then the
// volume's record in the stat dialog. Runs on this thread, also while a job runs.
#include <QFile>

#include "controls/native_text.h"
#include "controls/window_style.h"
#include "inspect/stat_command.h"
#include "program/status_codes.h"
#include "ui/MainDlg.h"
#include "ui_MainDlg.h"

namespace corvelle::ui {

void TMainDialog::ViewStat1Click() {
  try {
    const std::string path = controls::ToNative(ui_->EditIn->text());
    inspect::TestStatInput(path, *fs_);
    ShowStat(path);
  } catch (const std::exception& error) {
    // The command's own classes become their status; anything else (a file
    // that cannot be read) goes to the error box.
    if (const unsigned status = program::StatusCodeFor(error))
      ShowErr(status);
    else
      ShowDefaultError(*prompt_, this, error);
  }
}

void TMainDialog::ShowStat(const std::string& path) {
  const inspect::TStatInfo info = [&] {
    const controls::TWaitCursor hourglass;
    return inspect::ReadStat(path, *fs_);
  }();
  // The dialog created at start-up; none when its creation failed.
  if (dialogs_.showStat) dialogs_.showStat(info);
}

}  // namespace corvelle::ui
