/*
 * Checks a modal dialog's texts, geometry and ways of closing by driving it with synthetic key
 * presses and mouse clicks. Every test gets its own dialog from the fixture, built from a product
 * name, a version and a host, and shows it through Open before sending input, because a new dialog
 * starts hidden.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "shell/AboutDlg.h"
#include "tests/shell/screenshot.h"

namespace corvelle::shell {
namespace {

class AboutDialogTest : public ::testing::Test {
 protected:
  TAboutDialog dialog{"Corvelle", "3.4", "corvelle.example"};

  // open() returns at once, so the wait lets the window appear before events are sent. A failed
  // assertion leaves only this function; the calling test carries on.
  void Open() {
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }
  QString Label(const char* name) { return dialog.findChild<QLabel*>(name)->text(); }
};

TEST_F(AboutDialogTest, ShowsCaptionProductLineAndMakerBlock) {
  EXPECT_EQ(dialog.windowTitle(), "About Corvelle 3.4");
  EXPECT_EQ(Label("LabProd_1"), "Corvelle 3.4 for Linux");
  EXPECT_EQ(Label("LabWeb"), "Web: http://corvelle.example/");
  EXPECT_EQ(dialog.size(), QSize(378, 323));
  auto* closeBut = dialog.findChild<QToolButton*>("CloseBut");
  // NoFocus keeps Tab and clicks from giving the button the focus, where Space would press it.
  EXPECT_EQ(closeBut->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(closeBut->geometry(), QRect(156, 280, 74, 23));
  Open();
  test::SaveScreenshot(dialog, "about_dialog");
}

TEST_F(AboutDialogTest, OtherKeysAreIgnored) {
  Open();
  for (const int key : {Qt::Key_Space, Qt::Key_A, Qt::Key_Tab}) {
    QTest::keyClick(&dialog, Qt::Key(key));
    EXPECT_TRUE(dialog.isVisible()) << "key " << key;
  }
}

TEST_F(AboutDialogTest, EnterReturnAndEscapeClose) {
  // Each key closes the dialog, so it is opened again for every pass.
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    Open();
    QTest::keyClick(&dialog, key);
    EXPECT_FALSE(dialog.isVisible()) << "key " << key;
  }
}

TEST_F(AboutDialogTest, CloseButtonAndCloseBoxClose) {
  Open();
  QTest::mouseClick(dialog.findChild<QToolButton*>("CloseBut"), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());

  Open();
  EXPECT_TRUE(dialog.close());  // what the title bar's close box asks for
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AboutDialogTest, SecondShowingKeepsTheTexts) {
  Open();
  QTest::keyClick(&dialog, Qt::Key_Return);
  Open();
  EXPECT_EQ(dialog.windowTitle(), "About Corvelle 3.4");
  EXPECT_EQ(Label("LabProd_1"), "Corvelle 3.4 for Linux");
}

}  // namespace
}  // namespace corvelle::shell
