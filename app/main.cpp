// main() of corvelle, the window program (cli/main.cpp is the terminal
// program's): splash, the windows, a pause for the splash, the loop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/program_start.h"

namespace {

// The splash's pause: no message is handled meanwhile.
void SplashWait(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

// Without a display the toolkit would abort with a message about reinstalling.
bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!DisplayAvailable()) {
    std::fputs("corvelle: no display is available, so the window cannot open.\n"
               "Use the terminal program instead: corvelle-cli --help\n",
               stderr);
    return 1;
  }
  QApplication app(argc, argv);
  // The installed desktop entry: a Wayland desktop takes the windows' icon and
  // their place in its task list from it.
  QGuiApplication::setDesktopFileName("corvelle");
  corvelle::ui::TStartOptions options;
  options.arguments = QApplication::arguments().mid(1);
  corvelle::app::TProgramWindows windows = corvelle::app::StartProgram(options, SplashWait);
  return app.exec();
}
