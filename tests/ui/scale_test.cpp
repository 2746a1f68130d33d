// The main window at twice the scale on a screen of 1440 x 900 pixels.
#include <gtest/gtest.h>
#include <QApplication>
#include <QScreen>

#include "tests/shell/screenshot.h"
#include "tests/ui/main_window_fixture.h"

namespace corvelle::test {
namespace {

class ScaleTest : public MainWindowTest {};

TEST_F(ScaleTest, TheFirstWindowFitsTheScreenItOpensOn) {
  Open();
  window->show();
  const QScreen* screen = window->screen();
  ASSERT_EQ(screen->geometry().size(), QSize(720, 450)) << "the run's screen at twice the scale";
  const QRect room = screen->availableGeometry();
  EXPECT_TRUE(room.contains(window->frameGeometry()))
      << window->frameGeometry().width() << "x" << window->frameGeometry().height();
  EXPECT_EQ(window->width(), 640);  // as wide as designed: the screen has room for that
  // What it gave up in height came from the browsing area alone.
  EXPECT_EQ(Form().Panel1->height(), 100);
  EXPECT_GT(Form().DirTreeFrom->height(), 40);
  SaveScreenshot(*window, "main_window_twice_the_scale");
}

}  // namespace
}  // namespace corvelle::test

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SCREEN_CONFIG);
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
