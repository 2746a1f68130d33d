#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <optional>

#include "platform/registry.h"
#include "shell/HandlerDlg.h"
#include "shell/file_association.h"
#include "tests/shell/dialog_helpers.h"
#include "tests/shell/screenshot.h"
#include "tests/support/scoped_registry.h"

namespace corvelle::shell {
namespace {

using platform::Hive;

class HandlerDialogTest : public ::testing::Test {
 protected:
  test::ScopedRegistry registry;
  bool handler = true;
  bool defVolHandler = true;
  std::optional<bool> stored;  // what Save handed to the settings store
  QStringList errors;
  THandlerDialog dialog{"Corvelle 3.4", handler, defVolHandler,
                        [this](bool value) { stored = value; }};

  HandlerDialogTest() {
    dialog.SetErrorBox([this](QWidget*, const QString& message) { errors << message; });
  }
  QCheckBox* Box(const char* name) { return dialog.findChild<QCheckBox*>(name); }
  void Click(const char* button) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
  }
  static bool Registered() {
    bool ours = true;
    IsFileHandler("vol", ours);
    return ours;
  }
};

TEST_F(HandlerDialogTest, FormMatchesItsDesign) {
  EXPECT_EQ(dialog.windowTitle(), "Corvelle 3.4");
  EXPECT_EQ(dialog.size(), QSize(431, 174));
  EXPECT_EQ(dialog.findChild<QLabel*>("LabelInfo")->text(),
            "Specify whether you wish to make Banuko the default handler for Volume - VOL file "
            "types, by selecting Save. To discard all changes close the dialog without saving it "
            "first.");
  EXPECT_EQ(Box("CBDefVOL")->text(), "Volume - VOL");
  EXPECT_EQ(Box("CBHandler")->text(), "Auto check");
  EXPECT_EQ(Box("CBDefVOL")->geometry(), QRect(28, 86, 110, 17));
  EXPECT_EQ(dialog.findChild<QPushButton*>("ButSave")->geometry(), QRect(331, 74, 73, 23));
  EXPECT_EQ(test::TabOrder(dialog, "ButSave"),
            QStringList({"ButSave", "ButClose", "CBHandler", "CBDefVOL"}));
  ASSERT_TRUE(test::OpenModal(dialog));
  test::SaveScreenshot(dialog, "handler_dialog");
}

TEST_F(HandlerDialogTest, EachShowingReadsTheInMemoryValues) {
  for (const auto& [h, d] : {std::pair{true, false}, std::pair{false, true}}) {
    handler = h;
    defVolHandler = d;
    ASSERT_TRUE(test::OpenModal(dialog));
    EXPECT_EQ(Box("CBHandler")->isChecked(), h);
    EXPECT_EQ(Box("CBDefVOL")->isChecked(), d);
    Click("ButClose");
  }
}

TEST_F(HandlerDialogTest, SaveWithEachCombinationOfTheTwoBoxes) {
  struct Case {
    bool defVol, autoCheck;
    std::optional<bool> stored;
    bool registered;
  };
  const Case cases[] = {
      {true, true, true, true},
      {true, false, false, false},
      {false, true, std::nullopt, true},
      {false, false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    test::ScopedRegistry fresh;
    handler = !c.autoCheck;
    defVolHandler = !c.defVol;
    stored.reset();
    ASSERT_TRUE(test::OpenModal(dialog));
    Box("CBDefVOL")->setChecked(c.defVol);
    Box("CBHandler")->setChecked(c.autoCheck);
    Click("ButSave");
    const std::string what = std::string("VOL ") + (c.defVol ? "on" : "off") + ", auto check " +
                             (c.autoCheck ? "on" : "off");
    EXPECT_FALSE(dialog.isVisible()) << what;
    EXPECT_EQ(handler, c.autoCheck) << what;
    EXPECT_EQ(defVolHandler, c.defVol) << what;
    EXPECT_EQ(stored, c.stored) << what;
    EXPECT_EQ(Registered(), c.registered) << what;
  }
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(HandlerDialogTest, SaveRemovesNoRegistryEntry) {
  MakeDefHandler("vol");
  ASSERT_TRUE(test::OpenModal(dialog));
  Box("CBDefVOL")->setChecked(false);
  Box("CBHandler")->setChecked(false);
  Click("ButSave");
  EXPECT_TRUE(Registered());
}

TEST_F(HandlerDialogTest, CloseChangesNothing) {
  ASSERT_TRUE(test::OpenModal(dialog));
  Box("CBDefVOL")->setChecked(false);
  Box("CBHandler")->setChecked(false);
  Click("ButClose");
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(handler);
  EXPECT_TRUE(defVolHandler);
  EXPECT_FALSE(stored);
  EXPECT_FALSE(Registered());
}

TEST_F(HandlerDialogTest, FailedRegistrationClosesTheDialogAndReportsTheError) {
  test::TempDir dir;
  test::WriteFile(dir.File("file"), std::string("not a directory"));
  const test::ScopedEnv env("CORVELLE_REGISTRY_DIR", dir.File("file") + "/registry");
  handler = false;
  defVolHandler = false;
  ASSERT_TRUE(test::OpenModal(dialog));
  Box("CBDefVOL")->setChecked(true);
  Box("CBHandler")->setChecked(true);
  Click("ButSave");
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(errors, QStringList{"Failed to create key \\.vol"});
  EXPECT_TRUE(handler);
  EXPECT_TRUE(defVolHandler);
}

TEST_F(HandlerDialogTest, FailedStoreSkipsRegistrationButStillCloses) {
  THandlerDialog failing{"Corvelle 3.4", handler, defVolHandler, [](bool) {
                           throw platform::ERegistryError("Failed to set data for 'Handler'");
                         }};
  failing.SetErrorBox([this](QWidget*, const QString& message) { errors << message; });
  ASSERT_TRUE(test::OpenModal(failing));
  failing.findChild<QPushButton*>("ButSave")->click();
  EXPECT_FALSE(failing.isVisible());
  EXPECT_EQ(errors, QStringList{"Failed to set data for 'Handler'"});
  EXPECT_FALSE(Registered());
}

}  // namespace
}  // namespace corvelle::shell
