// The program start: splash, the windows, a pause for the splash, the loop.
#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "ui/program_values.h"
#include "ui/program_windows.h"
#include "ui/WaitWin.h"

namespace {

// The splash stays at least this long after the windows exist. The tests of
// the program start skip the wait through the environment.
std::chrono::milliseconds SplashWait() {
  const char* skip = std::getenv("CORVELLE_TEST_SKIP_SPLASH_WAIT");
  return skip && std::string(skip) == "1" ? std::chrono::milliseconds(0)
                                          : std::chrono::milliseconds(3000);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);

  auto splash = std::make_unique<corvelle::ui::TWaitDialog>();
  splash->show();
  splash->repaint();
  QApplication::processEvents();

  QApplication::setApplicationName(corvelle::ui::kProductName);
  QApplication::setApplicationVersion(corvelle::ui::kProductVersion);
  QApplication::setApplicationDisplayName(corvelle::ui::kProgramTitle);

  corvelle::ui::TStartOptions options;
  options.arguments = QApplication::arguments().mid(1);
  corvelle::ui::TProgramWindows windows = corvelle::ui::CreateProgramWindows(options);

  // No messages are handled during the wait.
  std::this_thread::sleep_for(SplashWait());
  splash.reset();

  QObject::connect(windows.MainDialog.get(), &corvelle::ui::TMainDialog::Closed, &app,
                   &QApplication::quit);
  windows.MainDialog->show();
  return app.exec();
}
