/*
 * Tests the preferences dialog on its own, with a scoped registry, a temporary settings file and a
 * list in place of the error box. A test sets `settings`, opens the dialog, works its controls and
 * then looks at memory, registry and file. Save goes through these in a fixed order: lists, count,
 * registry, file. A failure stops it there, keeps the dialog open and leaves the earlier steps
 * done, which the failure tests check stage by stage. The dialog reads `settings` anew at each
 * showing, so tests may change it between showings.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/registry.h"
#include "shell/PrefDlg.h"
#include "tests/shell/dialog_helpers.h"
#include "tests/shell/screenshot.h"
#include "tests/support/scoped_registry.h"

namespace corvelle::shell {
namespace {

QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

// The member order matters: the dialog is built from `settings`, `file` and `recordError`, so
// these are declared before it and outlive it. Tests change `settings` after construction and the
// dialog sees it, so it works on this very object and not on a copy.
class PrefDialogTest : public ::testing::Test {
 protected:
  test::ScopedRegistry registry;
  test::TempDir dir;
  std::string file = dir.File("Corvelle.dat");
  program::TSettings settings;
  QStringList errors;
  // Keeps only the exception's text, so tests compare the plain message without a caption and no
  // box blocks the run.
  ErrorBox recordError = [this](QWidget*, const std::exception& e) { errors << e.what(); };
  TPrefDialog dialog{"Corvelle 3.4", settings, file, recordError};

  QComboBox* List(const char* name) { return dialog.findChild<QComboBox*>(name); }
  QLineEdit* Count() { return dialog.findChild<QLineEdit*>("EditNum"); }
  QCheckBox* Restore() { return dialog.findChild<QCheckBox*>("CBRestore"); }
  // A failed ASSERT leaves only this helper, not the calling test, which goes on with a dialog
  // that is not open.
  void Open() { ASSERT_TRUE(test::OpenModal(dialog)); }
  void Save() { QTest::mouseClick(dialog.findChild<QPushButton*>("ButSave"), Qt::LeftButton); }
  // The registry's Settings subkey, value by value.
  static std::optional<std::string> Stored(const std::string& key) {
    const auto settingsKey = platform::OpenKey(platform::Hive::CurrentUser,
                                               std::string(program::kProgramKey) + "\\Settings");
    // A missing subkey and a missing value give the same nullopt, so "nothing stored" holds
    // whether or not the key was created.
    return settingsKey ? settingsKey->ReadString(key) : std::nullopt;
  }
};

TEST_F(PrefDialogTest, FormMatchesItsDesign) {
  EXPECT_EQ(dialog.windowTitle(), "Corvelle 3.4");
  EXPECT_EQ(dialog.size(), QSize(460, 205));
  EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(),
            "Select the start up default settings for Corvelle with the controls in this dialog, "
            "and save them to activate the new setttings. To discard changes close without "
            "saving.");
  EXPECT_EQ(Items(List("ComboBoxSize")), QStringList({"Automatic", "720 KB", "1.4 MB", "Custom"}));
  EXPECT_EQ(Items(List("ComboBoxMethod")), QStringList({"Single"}));
  EXPECT_EQ(Items(List("ComboBoxMode")), QStringList({"Secure", "Overwrite"}));
  for (const char* name : {"ComboBoxSize", "ComboBoxMethod", "ComboBoxMode"})
    EXPECT_TRUE(List(name)->isEditable()) << name;
  EXPECT_EQ(List("ComboBoxSize")->geometry(), QRect(76, 78, 127, 21));
  EXPECT_EQ(Count()->maxLength(), 6);
  EXPECT_FALSE(dialog.findChild<QLabel*>("Label2")->isEnabled());
  // The walk starts at Save, so this fixes both the first control and the order of the rest.
  EXPECT_EQ(test::TabOrder(dialog, "ButSave"),
            QStringList({"ButSave", "ButClose", "CBRestore", "ComboBoxMode", "ComboBoxSize",
                         "ComboBoxMethod", "EditNum"}));
  settings.Size = 3;
  // Six digits, as many as the field takes, with Size 3 so that the field is enabled.
  settings.Bytes = 128000;
  Open();
  // All six characters the field takes are readable, and the dialog keeps its size.
  for (const char* text : {"128000", "999999", "-99999", "000000"})
    EXPECT_TRUE(test::ShowsWhole(*Count(), text)) << text;
  EXPECT_LE(Count()->geometry().right(), dialog.findChild<QPushButton*>("ButSave")->x());
  // Checked again after showing, because making room for the count must not enlarge the window.
  EXPECT_EQ(dialog.size(), QSize(460, 205));
  test::SaveScreenshot(dialog, "pref_dialog");
}

TEST_F(PrefDialogTest, ShowingFillsTheControlsFromMemory) {
  struct Case {
    std::int32_t size, method, mode, bytes;
    bool restore;
    const char *sizeText, *methodText, *modeText, *countText;
    bool countEnabled;
  };
  // An index without an item gives an empty text instead of an error: method 1 in a list of one
  // item, or size 7 in a list of four. Only size 3, "Custom", enables the count, while the count's
  // text is filled in either way, as in the second row with 40.
  const Case cases[] = {
      {3, 0, 1, 40, true, "Custom", "Single", "Overwrite", "40", true},
      {1, 0, 0, 40, false, "720 KB", "Single", "Secure", "40", false},
      {0, 1, 0, 0, false, "Automatic", "", "Secure", "0", false},  // no second method item
      {7, 0, 5, -5, false, "", "Single", "", "-5", false},         // indices past the lists
  };
  for (const Case& c : cases) {
    // Replaces all the values at once; members not named here go back to their defaults.
    settings = {
        .Method = c.method, .Size = c.size, .Mode = c.mode, .Bytes = c.bytes, .Restore = c.restore};
    Open();
    EXPECT_EQ(List("ComboBoxSize")->currentText(), c.sizeText) << c.size;
    EXPECT_EQ(List("ComboBoxMethod")->currentText(), c.methodText) << c.method;
    EXPECT_EQ(List("ComboBoxMode")->currentText(), c.modeText) << c.mode;
    EXPECT_EQ(Count()->text(), c.countText);
    EXPECT_EQ(Count()->isEnabled(), c.countEnabled) << c.size;
    EXPECT_EQ(Restore()->isChecked(), c.restore);
    // Closed so that the next round's Open is a new showing, which is when the controls are
    // filled.
    dialog.reject();
  }
}

TEST_F(PrefDialogTest, MinusOneLeavesAListAsItWas) {
  settings.Size = 2;
  Open();
  dialog.reject();
  // -1 differs from an index past the list: 7 empties the text, while -1 leaves the "1.4 MB" of
  // the showing before.
  settings.Size = -1;
  Open();
  EXPECT_EQ(List("ComboBoxSize")->currentText(), "1.4 MB");
}

TEST_F(PrefDialogTest, OnlyTheExactTextCustomEnablesTheCount) {
  Open();
  // Set from the program, which works whether or not the field is enabled.
  Count()->setText("12");
  QComboBox* size = List("ComboBoxSize");
  // A wrong case and a longer text that begins with the item are both refused, so the match is
  // neither case-blind nor by prefix.
  for (const auto& [typed, enabled] :
       {std::pair{"custom", false}, std::pair{"Custom", true}, std::pair{"Customs", false}}) {
    size->setEditText(typed);
    EXPECT_EQ(Count()->isEnabled(), enabled) << typed;
  }
  // Choosing the item has the same effect as typing its exact text.
  size->setCurrentIndex(3);
  EXPECT_TRUE(Count()->isEnabled());
  size->setCurrentIndex(0);
  EXPECT_FALSE(Count()->isEnabled());
  // Disabling the field does not clear it, so a count survives a change of size and back.
  EXPECT_EQ(Count()->text(), "12");
}

// A typed text stays as typed when the field is left: "custom" is not the
// item "Custom", so the count stays disabled and Save finds no size chosen.
TEST_F(PrefDialogTest, ATypedTextIsNotTurnedIntoAnItemOfAnotherCase) {
  settings.Size = 0;
  Open();
  // Keyboard focus is only given in an active window.
  dialog.activateWindow();
  QComboBox* size = List("ComboBoxSize");
  size->setFocus();
  size->lineEdit()->selectAll();
  // Real key strokes pass through the list's line edit and its completion, which setEditText would
  // bypass; completion is what could turn the text into "Custom".
  QTest::keyClicks(size, "custom");
  Count()->setFocus();  // leaving the list ends its editing
  QApplication::processEvents();
  EXPECT_EQ(size->currentText(), "custom");
  EXPECT_FALSE(Count()->isEnabled());
  Save();
  // The typed text matches no item, so there is no index to save.
  EXPECT_EQ(settings.Size, -1);
}

// The program may end while the dialog is on screen with a list being edited.
TEST(PrefDialog, DestroyedWhileAListIsEdited) {
  test::ScopedRegistry registry;
  program::TSettings settings;
  // Built without the fixture, because the dialog has to be destroyed in the middle of the test.
  // The file path is never used, as nothing is saved.
  auto dialog = std::make_unique<TPrefDialog>("Corvelle 3.4", settings, "/nonexistent/Corvelle.dat",
                                              [](QWidget*, const std::exception&) {});
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  dialog->activateWindow();
  auto* size = dialog->findChild<QComboBox*>("ComboBoxSize");
  size->setFocus();
  size->lineEdit()->selectAll();
  QTest::keyClicks(size, "custom");
  dialog.reset();  // must not call back into the half-destroyed dialog
}

TEST_F(PrefDialogTest, SaveStoresTheSixValuesInMemoryTheRegistryAndTheFile) {
  // Values unlike those chosen below, so each changed member shows that Save wrote it. Sound and
  // Type are set to show that they survive.
  settings = {.Sound = true,
              .Method = 1,
              .Size = 0,
              .Mode = 0,
              .Type = 7,
              .Bytes = 0,
              .Restore = false,
              .Handler = false};
  Open();
  SelectItemIndex(*List("ComboBoxSize"), 3);
  SelectItemIndex(*List("ComboBoxMode"), 1);
  Count()->setText("-5");
  Restore()->setChecked(true);
  Save();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(errors.isEmpty());

  // Method 1 has no item here: saved as -1. Type goes back unchanged.
  const program::TSettings expected{.Sound = true,
                                    .Method = -1,
                                    .Size = 3,
                                    .Mode = 1,
                                    .Type = 7,
                                    .Bytes = -5,
                                    .Restore = true,
                                    .Handler = false};
  EXPECT_EQ(settings, expected);
  // These six are the dialog's values out of the eight in the settings.
  const std::pair<const char*, const char*> values[] = {{"Method", "-1"}, {"Size", "3"},
                                                        {"Mode", "1"},    {"Type", "7"},
                                                        {"Bytes", "-5"},  {"Restore", "1"}};
  for (const auto& [key, text] : values) EXPECT_EQ(Stored(key), text) << key;
  // Sound and Handler belong to other dialogs or menus; Save must not create them here.
  EXPECT_EQ(Stored("Sound"), std::nullopt);
  EXPECT_EQ(Stored("Handler"), std::nullopt);
  EXPECT_EQ(test::ReadText(file),
            "[Settings]\nMethod=-1\nSize=3\nMode=1\nType=7\nBytes=-5\nRestore=1\n");
}

TEST_F(PrefDialogTest, ACountThatIsNoIntegerKeepsTheDialogOpen) {
  for (const char* typed : {"", "abc", "12x"}) {
    // Reset in every round, since the failed Save of the round before has already changed Size and
    // Mode.
    settings = {.Method = 0, .Size = 0, .Mode = 0, .Bytes = 9, .Restore = false};
    errors.clear();
    Open();
    SelectItemIndex(*List("ComboBoxSize"), 3);
    SelectItemIndex(*List("ComboBoxMode"), 1);
    Count()->setText(typed);
    // Ticked although `settings.Restore` must stay false: it is taken after the count, which Save
    // never gets past here.
    Restore()->setChecked(true);
    Save();
    EXPECT_TRUE(dialog.isVisible()) << typed;
    EXPECT_EQ(errors, QStringList{QString("'%1' is not a valid integer value").arg(typed)});
    // The lists' values are taken before the count fails; the rest keeps its value.
    EXPECT_EQ(settings.Size, 3);
    EXPECT_EQ(settings.Mode, 1);
    EXPECT_EQ(settings.Bytes, 9);
    EXPECT_FALSE(settings.Restore);
    // The failure comes before either store is touched.
    EXPECT_EQ(Stored("Size"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(file));
    dialog.reject();
  }
}

TEST_F(PrefDialogTest, CountsInTheFormsTheStoresRead) {
  // Both "$" and "0x" mark hexadecimal: "$1F" is 1 * 16 + 15 = 31 and "0x10" is 16. The registry
  // gets the decimal text, so "$1F" is stored as "31".
  for (const auto& [typed, value] :
       {std::pair{"$1F", 31}, std::pair{" 7", 7}, std::pair{"0x10", 16}, std::pair{"+12", 12}}) {
    Open();
    Count()->setText(typed);
    Save();
    EXPECT_EQ(settings.Bytes, value) << typed;
    EXPECT_EQ(Stored("Bytes"), std::to_string(value)) << typed;
  }
}

TEST_F(PrefDialogTest, AFailedRegistryWriteKeepsTheDialogOpenAndTheFileUnwritten) {
  // A plain file stands where the registry's parent directory would be, so nothing can be created
  // below it, whatever rights the test runs with.
  test::WriteFile(dir.File("not-a-dir"), std::string("x"));
  const test::ScopedEnv env("CORVELLE_REGISTRY_DIR", dir.File("not-a-dir") + "/registry");
  Open();
  Count()->setText("4");
  Save();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(errors, QStringList{"Failed to create key \\Software\\Thrandor\\Corvelle"});
  // Memory is changed before the stores are written and is not rolled back.
  EXPECT_EQ(settings.Bytes, 4);
  // The registry comes first, so its failure keeps the file from being written.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PrefDialogTest, AFailedFileWriteKeepsTheRegistryValuesWritten) {
  // The directory does not exist and is not created by Save, so opening the file fails.
  const std::string unwritable = dir.File("missing-dir") + "/Corvelle.dat";
  // A second dialog is needed because the fixture's own was built with the path of a writable
  // file.
  TPrefDialog other{"Corvelle 3.4", settings, unwritable, recordError};
  ASSERT_TRUE(test::OpenModal(other));
  other.findChild<QLineEdit*>("EditNum")->setText("4");
  other.findChild<QPushButton*>("ButSave")->click();
  EXPECT_TRUE(other.isVisible());
  EXPECT_EQ(errors, QStringList{QString::fromStdString("Unable to write to " + unwritable)});
  // Bytes and Restore are the last two values in order, so the registry was written to the end
  // before the file failed.
  EXPECT_EQ(Stored("Restore"), "0");
  EXPECT_EQ(Stored("Bytes"), "4");
}

TEST_F(PrefDialogTest, CloseSavesNothing) {
  Open();
  SelectItemIndex(*List("ComboBoxSize"), 2);
  Count()->setText("33");
  QTest::mouseClick(dialog.findChild<QPushButton*>("ButClose"), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  // The changed controls never reached memory, which still equals a default-constructed TSettings.
  EXPECT_EQ(settings, program::TSettings{});
  EXPECT_EQ(Stored("Size"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PrefDialogTest, ALongerStoredCountIsShownWhole) {
  settings.Size = 3;
  // Seven digits, one more than the field's limit. QLineEdit cuts a set text to its maximum
  // length, so a fill under the limit of six would show and then save 123456.
  settings.Bytes = 1234567;
  Open();
  EXPECT_EQ(Count()->text(), "1234567");
  Save();
  EXPECT_EQ(settings.Bytes, 1234567);
  // Typed input is held to six characters.
  Open();
  Count()->clear();
  // Typed key by key, so the limit applies again: of eight digits the last two are refused.
  QTest::keyClicks(Count(), "12345678");
  EXPECT_EQ(Count()->text(), "123456");
}

}  // namespace
}  // namespace corvelle::shell
