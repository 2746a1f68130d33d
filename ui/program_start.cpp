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

  QApplication::setApplicationName(kProductName);
  QApplication::setApplicationVersion(kProductVersion);
  QApplication::setApplicationDisplayName(kProgramTitle);

  TProgramWindows windows = CreateProgramWindows(options);
  wait(kSplashTime);
  splash.reset();

  QObject::connect(windows.MainDialog.get(), &TMainDialog::Closed, qApp, &QApplication::quit);
  windows.MainDialog->show();
  return windows;
}

}  // namespace corvelle::ui
