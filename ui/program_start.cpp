#include "ui/program_start.h"

#include <QApplication>
#include <memory>

#include "ui/program_values.h"
#include "ui/WaitWin.h"

namespace corvelle::ui {

TProgramWindows StartProgram(const TStartOptions& options,
                             const std::function<void(std::chrono::milliseconds)>& wait) {
  auto splash = std::make_unique<TWaitDialog>();
  splash->show();
  splash->repaint();
  QApplication::processEvents();

  // No display name: the desktop would append it to every window title, so
  // that a box captioned "Error" would read "Error — Corvelle 3.4". The main
  // window carries the program title itself.
  QApplication::setApplicationName(kProductName);
  QApplication::setApplicationVersion(kProductVersion);

  TProgramWindows windows = CreateProgramWindows(options);
  wait(kSplashTime);
  splash.reset();

  QObject::connect(windows.MainDialog.get(), &TMainDialog::Closed, qApp, &QApplication::quit);
  windows.MainDialog->show();
  return windows;
}

}  // namespace corvelle::ui
