/*
 * Builds the main window first and then its dialogs, using a table of factories that share one
 * signature so that a single loop handles both creation and failure. The factories draw on the
 * main window for their parent, prompt and settings path, so it has to exist before the loop runs.
 * The finished pointers then go back to it through SetDialogs.
 */
#include "app/program_windows.h"

#include "stat_dialog/StatDlg.h"
#include "program/program_values.h"
#include "program/settings_store.h"
#include "program/title.h"
#include "shell/AboutDlg.h"
#include "shell/HandlerDlg.h"
#include "shell/PrefDlg.h"
#include "shell/desktop_launcher.h"

namespace corvelle::app {
namespace {

using TFactory = QDialog* (*)(ui::TMainDialog&, const std::string& settingsFile);

// The function keeps a reference to the main window itself, not to TProgramWindows, so it survives
// that struct being moved but must not be called once the window is gone.
shell::ErrorBox ErrorBoxOf(ui::TMainDialog& main) {
  return [&main](QWidget* parent, const std::exception& error) {
    ui::ShowDefaultError(main.Prompt(), parent, error);
  };
}

QDialog* CreateStatDialog(ui::TMainDialog& main, const std::string&) {
  return new inspect::TStatDialog(program::kProgramTitle, &main);
}
QDialog* CreateAboutDialog(ui::TMainDialog& main, const std::string&) {
  return new shell::TAboutDialog(program::kProductName, program::kProductVersion, main.WebHost(),
                                 &main);
}
QDialog* CreatePrefDialog(ui::TMainDialog& main, const std::string& settingsFile) {
  return new shell::TPrefDialog(program::kProgramTitle, program::Settings(), settingsFile,
                                ErrorBoxOf(main), &main);
}
QDialog* CreateHandlerDialog(ui::TMainDialog& main, const std::string&) {
  return new shell::THandlerDialog(program::kProgramTitle, program::Settings().Handler,
                                   program::DefVolHandler(), ErrorBoxOf(main), &main);
}

}  // namespace

TProgramWindows CreateProgramWindows(const ui::TStartOptions& options) {
  ui::TStartOptions withLauncher = options;
  // A launcher set by the caller wins; only a null one is replaced.
  if (!withLauncher.launcher) withLauncher.launcher = &shell::DesktopLauncher();
  TProgramWindows windows;
  windows.mainDialog = std::make_unique<ui::TMainDialog>(withLauncher);
  ui::TMainDialog& main = *windows.mainDialog;
  const std::string& settingsFile = main.SettingsFile();
  const std::pair<QDialog * TProgramWindows::*, TFactory> dialogs[] = {
      {&TProgramWindows::statDialog, CreateStatDialog},
      {&TProgramWindows::aboutDialog, CreateAboutDialog},
      {&TProgramWindows::prefDialog, CreatePrefDialog},
      {&TProgramWindows::handlerDialog, CreateHandlerDialog},
  };
  // A factory that throws leaves its slot null, and that null is handed on below.
  for (const auto& [slot, create] : dialogs) {
    try {
      windows.*slot = create(main, settingsFile);
    } catch (const std::exception& error) {
      ui::ShowDefaultError(main.Prompt(), &main, error);
    }
  }
  ui::TMainDialogs handed{.showStat = {},
                          .about = windows.aboutDialog,
                          .preferences = windows.prefDialog,
                          .fileHandler = windows.handlerDialog};
  // The cast of a null pointer gives null, so showStat stays empty when the stat dialog could not
  // be created.
  if (auto* stat = qobject_cast<inspect::TStatDialog*>(windows.statDialog))
    handed.showStat = [stat](const inspect::TStatInfo& info) { stat->ShowModal(info); };
  main.SetDialogs(handed);
  return windows;
}

}  // namespace corvelle::app
