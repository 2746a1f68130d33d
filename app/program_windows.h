#pragma once
// The program's five windows, created once at start-up in a fixed order.
#include <QDialog>

#include "ui/MainDlg.h"

namespace corvelle::app {

struct TProgramWindows {
  // Owned by the caller; the dialogs are the main window's children.
  std::unique_ptr<ui::TMainDialog> mainDialog;
  QDialog* statDialog = nullptr;
  QDialog* aboutDialog = nullptr;
  QDialog* prefDialog = nullptr;
  QDialog* handlerDialog = nullptr;
};

// Creates the main window (its creation handler runs now), then the stat
// dialog, the About box, the preferences dialog and the file-handler dialog.
// An error in one creation goes to the application's error box and the next
// window is still created.
TProgramWindows CreateProgramWindows(const ui::TStartOptions& options);

}  // namespace corvelle::app
