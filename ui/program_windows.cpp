#include "ui/program_windows.h"

#include "inspect/StatDlg.h"
#include "ui/program_values.h"

namespace corvelle::ui {
namespace {

// Each dialog's own module replaces its factory here.
QDialog* CreateStatDialog(TMainDialog& main) { return new inspect::TStatDialog(kProgramTitle, &main); }
QDialog* CreateAboutDialog(TMainDialog& main) { return new QDialog(&main); }
QDialog* CreatePrefDialog(TMainDialog& main) { return new QDialog(&main); }
QDialog* CreateHandlerDialog(TMainDialog& main) { return new QDialog(&main); }

}  // namespace

TProgramWindows CreateProgramWindows(const TStartOptions& options) {
  TProgramWindows windows;
  windows.MainDialog = std::make_unique<TMainDialog>(options);
  TMainDialog& main = *windows.MainDialog;
  const std::pair<QDialog* TProgramWindows::*, QDialog* (*)(TMainDialog&)> dialogs[] = {
      {&TProgramWindows::StatDialog, CreateStatDialog},
      {&TProgramWindows::AboutDialog, CreateAboutDialog},
      {&TProgramWindows::PrefDialog, CreatePrefDialog},
      {&TProgramWindows::HandlerDialog, CreateHandlerDialog},
  };
  for (const auto& [slot, create] : dialogs) {
    try {
      windows.*slot = create(main);
    } catch (const std::exception& error) {
      ShowDefaultError(main.Prompt(), &main, error);
    }
  }
  return windows;
}

}  // namespace corvelle::ui
