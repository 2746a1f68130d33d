// The Settings, Internet and Help menus and the start-up association check,
// through the real main window and the dialogs created with it.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "app/program_windows.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "program/file_association.h"
#include "program/program_values.h"
#include "program/settings_store.h"
#include "shell/AboutDlg.h"
#include "shell/HandlerDlg.h"
#include "shell/PrefDlg.h"
#include "tests/shell/dialog_helpers.h"
#include "tests/shell/recording_launcher.h"
#include "tests/shell/registry_faults.h"
#include "tests/support/scoped_registry.h"
#include "tests/ui/main_window_fixture.h"

namespace corvelle::test {
namespace {

using platform::CreateKey;
using platform::Hive;
using platform::OpenKey;

// Runs `act` once the dialog is on screen, from the dialog's own event loop,
// as a user would act on it.
void WhenShown(QDialog& dialog, std::function<void()> act) {
  // A filter rather than a direct call, because the commands under test block in the dialog's
  // modal loop and return only when it closes. It lives on the heap since WhenShown returns long
  // before the dialog appears, and it deletes itself after its one act.
  struct Once : QObject {
    std::function<void()> act;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Show) {
        // Removed at the first Show, so each WhenShown serves one showing; a test that opens the
        // same dialog twice calls it twice.
        watched->removeEventFilter(this);
        // The filter sees the Show event before the dialog has handled it. Queuing puts the act
        // off until the event loop runs, when the dialog is fully up and can be closed by a click.
        QMetaObject::invokeMethod(
            this,
            [this] {
              act();
              deleteLater();
            },
            Qt::QueuedConnection);
      }
      // False lets the event go on to the dialog; true would swallow it.
      return false;
    }
  };
  auto* once = new Once;
  once->act = std::move(act);
  dialog.installEventFilter(once);
}

// A missing key gives a text no test writes, so a failed expectation tells it apart from a key
// that merely lacks the value.
std::string Default(const std::string& path) {
  const auto key = OpenKey(Hive::ClassesRoot, path);
  return key ? key->ReadString("").value_or("") : "<no key>";
}

// Fixture that starts the program with a recording launcher and the base class's prompt, so that
// opened documents, web pages and message boxes end up in lists the tests can compare. Call Start
// before using `window` or Find.
class ShellMenusTest : public MainWindowTest {
 protected:
  RecordingLauncher launcher;

  // The program's start: the main window and its dialogs.
  ui::TMainDialog& Start(const std::string& settingsText = "") {
    // Written before the windows are created, so that the start already reads it. Without a text
    // no file is written.
    if (!settingsText.empty()) WriteFile(home.File("Corvelle.dat"), settingsText);
    ui::TStartOptions options;
    options.settingsFile = home.File("Corvelle.dat");
    options.prompt = &prompt;
    options.launcher = &launcher;
    // Leaves the registry's http key as what decides whether there is a browser, so the result
    // does not depend on the machine running the test.
    options.askDesktopForBrowser = false;
    window = app::CreateProgramWindows(options).mainDialog;
    return *window;
  }
  template <typename Dialog>
  Dialog& Find() {
    // Dereferenced without a check: the dialog must be a descendant of the main window, so Start
    // has to come first.
    return *window->findChild<Dialog*>();
  }
  QStringList Errors() {
    QStringList texts;
    // Caption and text are joined, so one comparison covers both, together with the number and
    // order of the boxes.
    for (const ShownBox& box : prompt.shown) texts << box.caption + ": " + box.text;
    return texts;
  }
};

TEST_F(ShellMenusTest, DocumentsAndHelpComeFromTheProgramDirectoryWhateverTheWorkingDirectory) {
  Start();
  const auto previous = std::filesystem::current_path();
  // Moves away from the start directory, so that a path built from the working directory would
  // differ from the expected one.
  std::filesystem::current_path(files.Path());
  window->MenuItem28Click();
  window->MenuItem30Click();
  window->MenuItem31Click();
  window->MIOptionsFiltersClick();
  // Put back before the expectations, so the rest of the run is in its former directory again.
  std::filesystem::current_path(previous);

  // File names are appended directly, so the directory text has to end with its separator.
  const std::string dir = platform::ExecutableDirectory();
  EXPECT_EQ(launcher.documents,
            (std::vector<std::string>{dir + "Corvelle.html", dir + "instruct.txt",
                                      dir + "release.txt", home.File("Corvelle.dat")}));
  EXPECT_TRUE(launcher.urls.empty());
}

TEST_F(ShellMenusTest, ADocumentTheDesktopCannotOpenIsNamedWithItsDirectory) {
  // OpenDocument still records the path but returns false, which is what leads to the error box.
  launcher.opens = false;
  Start();
  // Removed only after the start. The launcher refuses all four documents, but the missing file
  // has to get its own message instead of the one about a missing program.
  std::filesystem::remove(home.File("Corvelle.dat"));
  window->MenuItem28Click();
  window->MenuItem30Click();
  window->MenuItem31Click();
  window->MIOptionsFiltersClick();
  const std::string dir = platform::ExecutableDirectory();
  const auto noProgram = [&](const char* name) {
    return QString::fromStdString("Corvelle 3.4: The document " + std::string(name) +
                                  " could not be opened: the desktop has no program for it.\nIt is "
                                  "in the directory " +
                                  dir + ", where you can open it with a program of your choice.");
  };
  EXPECT_EQ(
      Errors(),
      (QStringList{noProgram("Corvelle.html"), noProgram("instruct.txt"), noProgram("release.txt"),
                   QString::fromStdString("Corvelle 3.4: The document Corvelle.dat "
                                          "could not be opened: it is missing from the directory " +
                                          home.Dir())}));
  for (const ShownBox& box : prompt.shown) EXPECT_EQ(box.kind, ui::TBoxKind::Error);
  // A desktop that opens them shows no box.
  launcher.opens = true;
  // Emptied so that the next check sees the boxes of the one following command only.
  prompt.shown.clear();
  window->MenuItem30Click();
  EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(ShellMenusTest, WithoutABrowserTheWebCommandsOnlyReportStatusFour) {
  int beeps = 0;
  // Sound is switched on because the test also counts the beeps that go with the status message.
  Start("[Settings]\nSound=1\n");
  window->SetBeep([&] { ++beeps; });
  // A browser registered after the start counts only from the next start.
  CreateKey(Hive::ClassesRoot, "http\\shell\\open\\command");
  // Pointers to members let one loop body check the three web commands alike.
  for (auto command : {&ui::TMainDialog::MenuItem22Click, &ui::TMainDialog::MenuItem26Click,
                       &ui::TMainDialog::Downloads1Click}) {
    // Cleared each time, or the message of the command before would satisfy the check.
    Form().StatusBar->clear();
    (window.get()->*command)();
    EXPECT_EQ(Status(), "No web browser detected");
  }
  // One beep for each of the three commands.
  EXPECT_EQ(beeps, 3);
  EXPECT_TRUE(launcher.urls.empty());
  EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(ShellMenusTest, WithABrowserTheWebCommandsOpenThePagesOnTheConfiguredHost) {
  // Must precede Start, since the browser is looked for once at the start. The key alone is
  // enough; no command is written into it.
  CreateKey(Hive::ClassesRoot, "http\\shell\\open\\command");
  Start("[Internet]\nHost=mirror.corvelle.example\n");
  window->MenuItem22Click();
  window->MenuItem26Click();
  window->Downloads1Click();
  EXPECT_EQ(launcher.urls,
            (std::vector<std::string>{"http://mirror.corvelle.example/",
                                      "http://mirror.corvelle.example/support.html",
                                      "http://mirror.corvelle.example/freebies.html"}));
  EXPECT_EQ(Status(), "");
  // The About box takes its address from the same Host setting as the commands.
  EXPECT_EQ(Find<shell::TAboutDialog>().findChild<QLabel*>("LabWeb")->text(),
            "Web: http://mirror.corvelle.example/");
}

TEST_F(ShellMenusTest, StartUpTakesTheExtensionBackOnlyWithTheHandlerSettingOn) {
  // `owner` and `command` are the registry's state before the start, `handler` the setting, and
  // `takenOver` whether both entries must be the program's own afterwards.
  struct Case {
    const char* what;
    std::string owner, command;
    bool handler;
    bool takenOver;
  };
  const std::string ours = program::OpenCommand();
  std::string otherCase = platform::ExecutablePath();
  // The cast to unsigned char is needed because toupper is undefined for negative char values,
  // which bytes of a non-ASCII path can have.
  for (char& c : otherCase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The third case already has the right owner, but its command holds the path in capitals. The
  // check below compares exactly, so the start must have rewritten the command to the program's
  // own spelling.
  const Case cases[] = {
      {"another program's extension, setting on", "Other_File", ours, true, true},
      {"another program's extension, setting off", "Other_File", ours, false, false},
      {"our path in another letter case", "Corvelle_File", otherCase + " %1", true, true},
  };
  for (const Case& c : cases) {
    // One per round, so that the keys of one case do not reach the next.
    ScopedRegistry registry;
    CreateKey(Hive::ClassesRoot, ".vol").WriteString("", c.owner);
    CreateKey(Hive::ClassesRoot, std::string(program::kOpenCommandKey)).WriteString("", c.command);
    prompt.shown.clear();
    Start(std::string("[Settings]\nHandler=") + (c.handler ? "1" : "0") + "\n");
    const bool ours = Default(".vol") == "Corvelle_File" &&
                      Default(std::string(program::kOpenCommandKey)) == program::OpenCommand();
    EXPECT_EQ(ours, c.takenOver) << c.what;
    EXPECT_TRUE(prompt.shown.empty()) << c.what;  // repaired without a question
    // Either way the program counts as the handler now, so the dialog ticks the box.
    EXPECT_TRUE(program::DefVolHandler()) << c.what;
    auto& dialog = Find<shell::THandlerDialog>();
    ASSERT_TRUE(OpenModal(dialog));
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("CBDefVOL")->isChecked()) << c.what;
    EXPECT_EQ(dialog.findChild<QCheckBox*>("CBHandler")->isChecked(), c.handler) << c.what;
    dialog.reject();
    // Destroyed while this round's registry is still in place, and before the next Start creates a
    // new window.
    window.reset();
  }
}

TEST_F(ShellMenusTest, AFailedStartUpRegistrationLeavesTheProgramNotTheHandler) {
  // Blocked before Start, so it is the start-up registration that fails. No settings are given, so
  // the error box also shows that registration is tried by default.
  BlockClassesHiveChanges();
  Start();
  EXPECT_EQ(Errors(), QStringList{"Corvelle 3.4: Failed to create key \\.vol."});
  EXPECT_FALSE(program::DefVolHandler());
  // The failure is reported, but the main window still comes up.
  EXPECT_EQ(window->windowTitle(), "Corvelle 3.4");
  auto& dialog = Find<shell::THandlerDialog>();
  ASSERT_TRUE(OpenModal(dialog));
  EXPECT_FALSE(dialog.findChild<QCheckBox*>("CBDefVOL")->isChecked());
  dialog.reject();
}

TEST_F(ShellMenusTest, FileHandlingSaveRegistersAndReportsErrorsInTheErrorBox) {
  // With the setting off, the start leaves the extension alone, so the registration checked below
  // comes from Save.
  Start("[Settings]\nHandler=0\n");
  auto& dialog = Find<shell::THandlerDialog>();
  // Has to be set up before the menu command, which returns only after the dialog has closed.
  WhenShown(dialog, [&] {
    dialog.findChild<QCheckBox*>("CBHandler")->setChecked(true);
    dialog.findChild<QPushButton*>("ButSave")->click();
  });
  window->FileHandling1Click();
  EXPECT_EQ(Default(".vol"), "Corvelle_File");
  EXPECT_TRUE(program::Settings().Handler);
  EXPECT_EQ(
      OpenKey(Hive::CurrentUser, "Software\\Thrandor\\Corvelle\\Settings")->ReadString("Handler"),
      "1");

  // Another program takes the extension; then no change can be stored.
  CreateKey(Hive::ClassesRoot, ".vol").WriteString("", "Other_File");
  // Blocked only after the other program's entry is written, since that write would fail as well.
  BlockClassesHiveChanges();
  WhenShown(dialog, [&] {
    dialog.findChild<QCheckBox*>("CBDefVOL")->setChecked(false);
    dialog.findChild<QPushButton*>("ButSave")->click();
  });
  window->FileHandling1Click();
  // An error while saving does not keep this dialog open, unlike the preferences dialog.
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Errors(), QStringList{"Corvelle 3.4: Failed to set data for ''."});
  // The program no longer counts as the handler although the registry change failed.
  EXPECT_FALSE(program::DefVolHandler());
  EXPECT_EQ(Default(".vol"), "Other_File");
}

TEST_F(ShellMenusTest, PreferencesHandTheirValuesToTheMainWindowsLists) {
  Start();
  auto& dialog = Find<shell::TPrefDialog>();
  WhenShown(dialog, [&] {
    // Item 3 is "Custom", which is also what enables the count field in the main window.
    shell::SelectItemIndex(*dialog.findChild<QComboBox*>("ComboBoxSize"), 3);
    shell::SelectItemIndex(*dialog.findChild<QComboBox*>("ComboBoxMode"), 1);
    dialog.findChild<QLineEdit*>("EditNum")->setText("40");
    dialog.findChild<QCheckBox*>("CBRestore")->setChecked(true);
    dialog.findChild<QPushButton*>("ButSave")->click();
  });
  window->MIOptionsPreferencesClick();
  EXPECT_EQ(Form().ComboBoxSize->currentText(), "Custom");
  // The method was not touched: index 0 reads "Single-File" in the main window, though the
  // dialog's own list calls it "Single".
  EXPECT_EQ(Form().ComboBoxMethod->currentText(), "Single-File");
  EXPECT_EQ(Form().ComboBoxMode->currentText(), "Overwrite");
  EXPECT_TRUE(Form().CBRestore->isChecked());
  EXPECT_TRUE(Form().EditNum->isEnabled());
  EXPECT_EQ(Form().EditNum->text(), "40");
  // Type is written although the dialog has no control for it.
  EXPECT_EQ(ReadText(home.File("Corvelle.dat")),
            "[Settings]\nMethod=0\nSize=3\nMode=1\nType=0\nBytes=40\nRestore=1\n");
}

TEST_F(ShellMenusTest, CloseAfterAFailedSaveLeavesTheListsShowingTheDialogsChoice) {
  Start();
  auto& dialog = Find<shell::TPrefDialog>();
  WhenShown(dialog, [&] {
    shell::SelectItemIndex(*dialog.findChild<QComboBox*>("ComboBoxSize"), 2);
    // Index -1 means no item, which the main window must later show as an empty text.
    shell::SelectItemIndex(*dialog.findChild<QComboBox*>("ComboBoxMethod"), -1);
    // Save takes the lists' values before it reads the count, so this text makes it fail with the
    // choices already in memory.
    dialog.findChild<QLineEdit*>("EditNum")->setText("x");
    dialog.findChild<QPushButton*>("ButSave")->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.findChild<QPushButton*>("ButClose")->click();
  });
  window->MIOptionsPreferencesClick();
  // The error box adds the caption and the full stop; the exception's own text has neither.
  EXPECT_EQ(Errors(), QStringList{"Corvelle 3.4: 'x' is not a valid integer value."});
  EXPECT_EQ(Form().ComboBoxSize->currentText(), "1.4 MB");
  EXPECT_EQ(Form().ComboBoxMethod->currentText(), "");
  EXPECT_EQ(Form().ComboBoxMode->currentText(), "Secure");
  EXPECT_EQ(program::Settings().Method, -1);
  // The count failed before anything was written.
  EXPECT_FALSE(std::filesystem::exists(home.File("Corvelle.dat")));
}

TEST_F(ShellMenusTest, AboutShowsTheBoxUntilEnterOrEscape) {
  Start();
  auto& about = Find<shell::TAboutDialog>();
  for (const auto key : {Qt::Key_Return, Qt::Key_Escape}) {
    // Without this flag a box that never appeared would pass the final check for being closed.
    bool seen = false;
    WhenShown(about, [&] {
      seen = about.isVisible();
      // Another key comes first, to show that not just any key closes the box.
      QTest::keyClick(&about, Qt::Key_Space);
      EXPECT_TRUE(about.isVisible());
      QTest::keyClick(&about, key);
    });
    window->About1Click();
    EXPECT_TRUE(seen) << key;
    EXPECT_FALSE(about.isVisible()) << key;
  }
  EXPECT_EQ(about.windowTitle(), "About Corvelle 3.4");
}

}  // namespace
}  // namespace corvelle::test
