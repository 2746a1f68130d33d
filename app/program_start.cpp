#include "app/program_start.h"

#include <QApplication>
#include <memory>

#include "program/title.h"
#include "ui/WaitWin.h"

namespace corvelle::app {

TProgramWindows StartProgram(const ui::TStartOptions& options,
                             const std::function<void(std::chrono::milliseconds)>& wait) {
  auto splash = std::make_unique<ui::TWaitDialog>();
  splash->show();
  splash->repaint();
  QApplication::processEvents();

  // No display name: the desktop would append it to every window title, so
  // that a box captioned "Error" would read "Error — Corvelle 3.4". The main
  // window carries the program title itself.
  QApplication::setApplicationName(program::kProductName);
  QApplication::setApplicationVersion(program::kProductVersion);

  TProgramWindows windows = CreateProgramWindows(options);
  wait(kSplashTime);
  splash.reset();

  QObject::connect(windows.mainDialog.get(), &ui::TMainDialog::Closed, qApp, &QApplication::quit);
  windows.mainDialog->show();
  return windows;
}

}  // namespace corvelle::app
