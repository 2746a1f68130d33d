// The program's windows as a whole: creation order, splash, pictures.
#include <QDir>
#include <QPixmap>

#include "app/program_start.h"
#include "app/program_windows.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/WaitWin.h"

namespace corvelle::test {
namespace {

// Saves a window's picture when CORVELLE_SCREENSHOT_DIR names a directory.
void SaveShot(QWidget& widget, const char* name) {
  const QByteArray dir = qgetenv("CORVELLE_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  widget.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

TEST(SplashTest, IsABlackFramed438By265Window) {
  ui::TWaitDialog splash;
  splash.show();
  EXPECT_EQ(splash.size(), QSize(438, 265));
  const QImage image = splash.grab().toImage();
  EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black));          // margin inside the frame
  EXPECT_EQ(image.pixelColor(0, 100), QColor(255, 255, 255));    // raised frame, lit side
  EXPECT_EQ(image.pixelColor(437, 100), QColor(128, 128, 128));  // raised frame, shaded side
  SaveShot(splash, "splash.png");
}

class ProgramWindowsTest : public MainWindowTest {};

TEST_F(ProgramWindowsTest, CreatesTheMainWindowAndFourHiddenDialogs) {
  ui::TStartOptions options;
  options.settingsFile = home.File("Corvelle.dat");
  options.prompt = &prompt;
  options.askDesktopForBrowser = false;
  app::TProgramWindows windows = app::CreateProgramWindows(options);
  ASSERT_TRUE(windows.mainDialog);
  EXPECT_EQ(windows.mainDialog->windowTitle(), "Corvelle 3.4");
  for (QDialog* dialog :
       {windows.statDialog, windows.aboutDialog, windows.prefDialog, windows.handlerDialog}) {
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
  }
  EXPECT_TRUE(prompt.shown.empty());
}

// The top-level windows of a class that are on screen.
template <typename Window>
int VisibleCount() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (dynamic_cast<Window*>(widget) && widget->isVisible()) ++count;
  return count;
}

TEST_F(ProgramWindowsTest, TheSplashStaysForThreeSecondsAfterTheWindowsExist) {
  ui::TStartOptions options;
  options.settingsFile = home.File("Corvelle.dat");
  options.prompt = &prompt;
  options.askDesktopForBrowser = false;
  std::vector<std::chrono::milliseconds> waits;
  app::TProgramWindows windows = app::StartProgram(options, [&](std::chrono::milliseconds time) {
    waits.push_back(time);
    // The pause comes after the windows exist and before the splash goes.
    EXPECT_EQ(VisibleCount<ui::TWaitDialog>(), 1);
    EXPECT_EQ(VisibleCount<ui::TMainDialog>(), 0);
    int dialogs = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* main = dynamic_cast<ui::TMainDialog*>(widget))
        dialogs = main->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly).size();
    EXPECT_EQ(dialogs, 4);
  });
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(3000)}));
  EXPECT_EQ(VisibleCount<ui::TWaitDialog>(), 0);
  ASSERT_TRUE(windows.mainDialog);
  EXPECT_TRUE(windows.mainDialog->isVisible());
  EXPECT_EQ(windows.mainDialog->windowTitle(), "Corvelle 3.4");
  // A display name of its own would be appended to every other window's title.
  EXPECT_EQ(QApplication::applicationDisplayName(), QApplication::applicationName());
  EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(ProgramWindowsTest, MainWindowPicture) {
  for (const char* name : {"report.doc", "archive.tar.gz", "README", ".profile", "set_#1.vol"})
    WriteFile(files.File(name), std::string("data"));
  Open();
  window->show();
  EXPECT_EQ(window->size(), QSize(640, 482));
  Form().DirTreeFrom->SetDirectory(files.Dir());
  Form().DirTreeTo->SetDirectory(files.Dir());
  Form().EditIn->setText(QString::fromStdString(files.File("report.doc")));
  window->ShowErr(10);
  SaveShot(*window, "main_window.png");
}

}  // namespace
}  // namespace corvelle::test
