// main() of corvelle, the window program (cli/main.cpp is the terminal
// program's): splash, the windows, a pause for the splash, the loop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/program_start.h"
#include "app/translations.h"
#include "platform/process.h"
#include "platform/translation.h"
#include "program/title.h"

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

// What a shell user asks of any program before trusting it with a window;
// answered without one, on standard output. -1: not asked.
int AnswerShellQuestion(int argc, char** argv) {
  if (argc != 2) return -1;
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", corvelle::program::kProgramTitle);
    return 0;
  }
  if (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0) return -1;
  corvelle::platform::StartTranslations();
  std::printf(
      "usage: corvelle [FILE]\n"
      "       corvelle --help | --version\n\n%s",
      corvelle::platform::Translate(
          "Opens the window that cuts a file into a numbered set of volume files and\n"
          "joins such a set back. FILE, a volume or any file, goes into the In: box.\n"
          "From a terminal or a script: corvelle-cli --help. See man corvelle.\n"));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  corvelle::platform::IgnoreFileSizeSignal();
  if (const int status = AnswerShellQuestion(argc, argv); status >= 0) return status;
  if (!DisplayAvailable()) {
    corvelle::platform::StartTranslations();
    std::fputs(corvelle::platform::Translate(
                   "corvelle: no display is available, so the window cannot open.\n"
                   "Use the terminal program instead: corvelle-cli --help\n"),
               stderr);
    return 1;
  }
  QApplication app(argc, argv);
  corvelle::app::InstallTranslations(app, QLocale::system());
  // The installed desktop entry: a Wayland desktop takes the windows' icon and
  // their place in its task list from it.
  QGuiApplication::setDesktopFileName("corvelle");
  corvelle::ui::TStartOptions options;
  options.arguments = QApplication::arguments().mid(1);
  corvelle::app::TProgramWindows windows = corvelle::app::StartProgram(options, SplashWait);
  return app.exec();
}
