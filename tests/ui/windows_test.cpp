// The program's windows as a whole: creation order, splash, pictures.
#include <QDir>
#include <QPixmap>

#include "tests/ui/main_window_fixture.h"
#include "ui/program_windows.h"
#include "ui/WaitWin.h"

namespace corvelle::test {
namespace {

// Saves a window's picture when CORVELLE_SCREENSHOT_DIR names a directory.
void SaveShot(QWidget& widget, const char* name) {
  const QByteArray dir = qgetenv("CORVELLE_SCREENSHOT_DIR");
  // An unset variable reads as empty too, so an ordinary run writes no pictures.
  if (dir.isEmpty()) return;
  widget.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

TEST(SplashTest, IsABlackFramed438By265Window) {
  ui::TWaitDialog splash;
  splash.show();
  EXPECT_EQ(splash.size(), QSize(438, 265));
  const QImage image = splash.grab().toImage();
  EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black));          // margin inside the frame
  EXPECT_EQ(image.pixelColor(0, 100), QColor(255, 255, 255));     // raised frame, lit side
  // Columns count from 0, so 437 is the last of 438 and samples the right edge.
  EXPECT_EQ(image.pixelColor(437, 100), QColor(128, 128, 128));   // raised frame, shaded side
  SaveShot(splash, "splash.png");
}

class ProgramWindowsTest : public MainWindowTest {};

TEST_F(ProgramWindowsTest, CreatesTheMainWindowAndFourHiddenDialogs) {
  ui::TStartOptions options;
  options.settingsFile = home.File("Corvelle.dat");
  options.prompt = &prompt;
  ui::TProgramWindows windows = ui::CreateProgramWindows(options);
  ASSERT_TRUE(windows.MainDialog);
  EXPECT_EQ(windows.MainDialog->windowTitle(), "Corvelle 3.4");
  for (QDialog* dialog : {windows.StatDialog, windows.AboutDialog, windows.PrefDialog,
                          windows.HandlerDialog}) {
    // A dialog whose creation failed stays null; stopping here keeps the next line from
    // dereferencing it.
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
  }
  // FormCreate reports start-up exceptions through the prompt, so an empty record means it showed
  // no error box.
  EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(ProgramWindowsTest, MainWindowPicture) {
  for (const char* name : {"report.doc", "archive.tar.gz", "README", ".profile", "set_#1.vol"})
    WriteFile(files.File(name), std::string("data"));
  Open();
  window->show();
  // FitToScreen shrinks the window where the screen lacks room, so this size needs a screen that
  // holds 640 by 482 plus the frame.
  EXPECT_EQ(window->size(), QSize(640, 482));
  Form().DirTreeFrom->SetDirectory(files.Dir());
  Form().DirTreeTo->SetDirectory(files.Dir());
  Form().EditIn->setText(QString::fromStdString(files.File("report.doc")));
  // FormCreate leaves the status bar cleared, so a code is shown to put text there for the
  // picture.
  window->ShowErr(10);
  SaveShot(*window, "main_window.png");
}

}  // namespace
}  // namespace corvelle::test
