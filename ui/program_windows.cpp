/*
 * Builds the main window first, then four dialogs that are each handed that window. The factories
 * share one signature, so a table can pair each with the field that receives its dialog. An error
 * while a dialog is made is shown through the main window's prompt and does not stop the others.
 */
#include "ui/program_windows.h"

#include "inspect/StatDlg.h"
#include "shell/AboutDlg.h"
#include "shell/HandlerDlg.h"
#include "shell/PrefDlg.h"
#include "ui/program_values.h"
#include "ui/settings_store.h"

namespace corvelle::ui {
namespace {

using TFactory = QDialog* (*)(TMainDialog&, const std::string& settingsFile);

// The callback keeps a reference to `main`, so it must not be called once the main window is gone.
shell::ErrorBox ErrorBoxOf(TMainDialog& main) {
  return [&main](QWidget* parent, const std::exception& error) {
    ShowDefaultError(main.Prompt(), parent, error);
  };
}

QDialog* CreateStatDialog(TMainDialog& main, const std::string&) {
  return new inspect::TStatDialog(kProgramTitle, &main);
}
QDialog* CreateAboutDialog(TMainDialog& main, const std::string&) {
  return new shell::TAboutDialog(kProductName, kProductVersion, main.WebHost(), &main);
}
QDialog* CreatePrefDialog(TMainDialog& main, const std::string& settingsFile) {
  return new shell::TPrefDialog(kProgramTitle, Settings(), settingsFile, ErrorBoxOf(main), &main);
}
QDialog* CreateHandlerDialog(TMainDialog& main, const std::string&) {
  return new shell::THandlerDialog(kProgramTitle, Settings().Handler, DefVolHandler(),
                                   ErrorBoxOf(main), &main);
}

}  // namespace

TProgramWindows CreateProgramWindows(const TStartOptions& options) {
  TProgramWindows windows;
  // Made outside the try block below: without a main window there is no prompt to show an error
  // in, so its exception goes to the caller.
  windows.MainDialog = std::make_unique<TMainDialog>(options);
  TMainDialog& main = *windows.MainDialog;
  const std::string& settingsFile = main.SettingsFile();
  const std::pair<QDialog* TProgramWindows::*, TFactory> dialogs[] = {
      {&TProgramWindows::StatDialog, CreateStatDialog},
      {&TProgramWindows::AboutDialog, CreateAboutDialog},
      {&TProgramWindows::PrefDialog, CreatePrefDialog},
      {&TProgramWindows::HandlerDialog, CreateHandlerDialog},
  };
  // A factory that throws leaves its field as it was, and the loop goes on with the next dialog.
  for (const auto& [slot, create] : dialogs) {
    try {
      windows.*slot = create(main, settingsFile);
    } catch (const std::exception& error) {
      ShowDefaultError(main.Prompt(), &main, error);
    }
  }
  return windows;
}

}  // namespace corvelle::ui
