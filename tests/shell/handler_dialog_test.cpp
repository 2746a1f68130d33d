/*
 * Tests a settings dialog with two check boxes whose Save button updates two in-memory flags, the
 * registry and the desktop's default, and whose Close button discards the edits. The flags belong
 * to the fixture and are shared with the dialog, so tests set them before a showing and read them
 * after it. A typical test opens the dialog, sets the boxes, clicks a button and then compares the
 * flags, the stored setting and the registration. Exceptions raised during Save arrive through a
 * callback that collects their messages in errors.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/profile.h"
#include "platform/registry.h"
#include "program/file_association.h"
#include "program/settings_store.h"
#include "shell/HandlerDlg.h"
#include "tests/shell/dialog_helpers.h"
#include "tests/shell/screenshot.h"
#include "tests/support/scoped_registry.h"
#include "tests/support/temp_dir.h"

namespace corvelle::shell {
namespace {

using platform::Hive;

class HandlerDialogTest : public ::testing::Test {
 protected:
  test::ScopedRegistry registry;
  bool handler = true;
  bool defVolHandler = true;
  QStringList errors;
  // Declared last so that the flags and the error list it works with are built before it and
  // destroyed after it. The callback records messages in place of showing a box, which would hold
  // up the test.
  THandlerDialog dialog{"Corvelle 3.4", handler, defVolHandler,
                        [this](QWidget*, const std::exception& e) { errors << e.what(); }};

  QCheckBox* Box(const char* name) { return dialog.findChild<QCheckBox*>(name); }
  // The click is delivered before this returns, so the effects of Save or Close can be checked on
  // the next line.
  void Click(const char* button) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
  }
  // The Handler setting as the registry store holds it.
  static std::optional<std::string> Stored() {
    const auto key =
        platform::OpenKey(Hive::CurrentUser, std::string(program::kProgramKey) + "\\Settings");
    return key ? key->ReadString("Handler") : std::nullopt;
  }
  static bool Registered() {
    // Starts as true because the check can only clear the flag.
    bool ours = true;
    program::IsFileHandler("vol", ours);
    return ours;
  }
};

TEST_F(HandlerDialogTest, FormMatchesItsDesign) {
  EXPECT_EQ(dialog.windowTitle(), "Corvelle 3.4");
  EXPECT_EQ(dialog.size(), QSize(431, 174));
  EXPECT_EQ(dialog.findChild<QLabel*>("LabelInfo")->text(),
            "Specify whether you wish to make Corvelle the default handler for Volume - VOL file "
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
  // The two passes use opposite values for both boxes. A dialog that read the flags only when it
  // was built, or kept its boxes from the last showing, would fail the second pass.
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
    std::optional<std::string> stored;
    bool registered;
  };
  // Each box governs a different action. Ticking CBDefVOL stores the Handler setting, with "1" or
  // "0" taken from CBHandler; ticking CBHandler registers the file type. So the second row stores
  // "0" and registers nothing, while the third registers but stores nothing.
  const Case cases[] = {
      {true, true, "1", true},
      {true, false, "0", false},
      {false, true, std::nullopt, true},
      {false, false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // Hides the fixture's registry for one pass, so that a setting or registration from an earlier
    // row cannot satisfy this one.
    test::ScopedRegistry fresh;
    // Both flags start opposite to the expected result, so the later comparisons hold only if Save
    // really assigns them.
    handler = !c.autoCheck;
    defVolHandler = !c.defVol;
    ASSERT_TRUE(test::OpenModal(dialog));
    Box("CBDefVOL")->setChecked(c.defVol);
    Box("CBHandler")->setChecked(c.autoCheck);
    Click("ButSave");
    const std::string what = std::string("VOL ") + (c.defVol ? "on" : "off") + ", auto check " +
                             (c.autoCheck ? "on" : "off");
    EXPECT_FALSE(dialog.isVisible()) << what;
    EXPECT_EQ(handler, c.autoCheck) << what;
    EXPECT_EQ(defVolHandler, c.defVol) << what;
    EXPECT_EQ(Stored(), c.stored) << what;
    EXPECT_EQ(Registered(), c.registered) << what;
  }
  EXPECT_TRUE(errors.isEmpty());
}

// Clearing both boxes means "do not register now", not "unregister": an association made earlier
// outlives the Save.
TEST_F(HandlerDialogTest, SaveRemovesNoRegistryEntry) {
  program::MakeDefHandler("vol");
  ASSERT_TRUE(test::OpenModal(dialog));
  Box("CBDefVOL")->setChecked(false);
  Box("CBHandler")->setChecked(false);
  Click("ButSave");
  EXPECT_TRUE(Registered());
}

// Both flags start as true and both boxes are cleared, so a Close that copied the boxes back would
// show up in the flags.
TEST_F(HandlerDialogTest, CloseChangesNothing) {
  ASSERT_TRUE(test::OpenModal(dialog));
  Box("CBDefVOL")->setChecked(false);
  Box("CBHandler")->setChecked(false);
  Click("ButClose");
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(handler);
  EXPECT_TRUE(defVolHandler);
  EXPECT_EQ(Stored(), std::nullopt);
  EXPECT_FALSE(Registered());
}

// With the desktop entry installed, the user's default for volumes changes
// on Save with "Volume - VOL" ticked alone: not on Close, not on a Save that
// only registers, and the user's other choice stays after the program.
TEST_F(HandlerDialogTest, TheDesktopDefaultChangesOnlyOnSaveWithVolumeTicked) {
  const std::string applications = std::string(std::getenv("XDG_DATA_DIRS")) + "/applications";
  std::filesystem::create_directories(applications);
  test::WriteFile(applications + "/corvelle.desktop", std::string("[Desktop Entry]\n"));
  const std::string mimeApps = registry.ConfigHome() + "/mimeapps.list";
  std::filesystem::create_directories(registry.ConfigHome());
  const std::string chosen =
      "[Default Applications]\napplication/x-corvelle-volume=other.desktop;\n";
  test::WriteFile(mimeApps, chosen);
  // Opens the file anew on each call, so it reports what is on disk at that moment.
  const auto userDefault = [&] {
    return platform::ProfileFile(mimeApps).Read("Default Applications", program::kVolumeMimeType);
  };

  ASSERT_TRUE(test::OpenModal(dialog));
  Box("CBDefVOL")->setChecked(true);
  Box("CBHandler")->setChecked(true);
  Click("ButClose");
  EXPECT_EQ(test::ReadText(mimeApps), chosen);
  EXPECT_FALSE(Registered());

  // With only CBHandler ticked, Save writes the registry association but must leave mimeapps.list
  // byte for byte as it was.
  ASSERT_TRUE(test::OpenModal(dialog));
  Box("CBDefVOL")->setChecked(false);
  Box("CBHandler")->setChecked(true);
  Click("ButSave");
  EXPECT_TRUE(Registered());
  EXPECT_EQ(test::ReadText(mimeApps), chosen);

  // With only CBDefVOL ticked, Save puts the program ahead of the existing choice. The registry
  // association from the step before plays no part in this expectation.
  ASSERT_TRUE(test::OpenModal(dialog));
  Box("CBDefVOL")->setChecked(true);
  Box("CBHandler")->setChecked(false);
  Click("ButSave");
  EXPECT_EQ(userDefault(), "corvelle.desktop;other.desktop;");
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(HandlerDialogTest, ARegistryErrorClosesTheDialogAndGoesToTheErrorBox) {
  struct Case {
    bool defVol;
    const char* error;  // the store comes first and stops Save
  };
  // With CBDefVOL clear there is no setting to store, so registration is the first step to fail,
  // at .vol. With it ticked, storing the setting fails first and registration is never reached,
  // which is why exactly one message is expected in each row.
  const Case cases[] = {{false, "Failed to create key \\.vol"},
                        {true, "Failed to create key \\Software\\Thrandor\\Corvelle"}};
  test::TempDir dir;
  test::WriteFile(dir.File("file"), std::string("not a directory"));
  // A folder below a regular file cannot be created, so every registry write in this test fails.
  const test::ScopedEnv env("CORVELLE_REGISTRY_DIR", dir.File("file") + "/registry");
  for (const Case& c : cases) {
    errors.clear();
    // The flags start opposite to the boxes, so the final values show that Save assigns them
    // before it touches the registry.
    handler = false;
    defVolHandler = !c.defVol;
    ASSERT_TRUE(test::OpenModal(dialog));
    Box("CBDefVOL")->setChecked(c.defVol);
    Box("CBHandler")->setChecked(true);
    Click("ButSave");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(errors, QStringList{c.error});
    // The in-memory values keep what Save gave them.
    EXPECT_TRUE(handler);
    EXPECT_EQ(defVolHandler, c.defVol);
  }
}

}  // namespace
}  // namespace corvelle::shell
