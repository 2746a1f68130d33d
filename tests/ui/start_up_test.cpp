// The main window's creation: settings applied, the command line, the caption.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "program/program_values.h"

#include "tests/shell/dialog_helpers.h"
#include "tests/shell/screenshot.h"
#include "tests/ui/main_window_fixture.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

// The relative luminance of a colour, as contrast ratios are defined on it.
double Luminance(const QColor& colour) {
  const auto linear = [](double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
         0.0722 * linear(colour.blueF());
}

// The brightest pixel of the text inside a field, as painted.
QColor BrightestText(QWidget& field) {
  const QImage image = field.grab().toImage();
  QColor brightest(Qt::black);
  for (int y = 4; y < image.height() - 4; ++y)
    for (int x = 4; x < image.width() - 4; ++x)
      if (Luminance(image.pixelColor(x, y)) > Luminance(brightest))
        brightest = image.pixelColor(x, y);
  return brightest;
}

class StartUpTest : public MainWindowTest {};

TEST_F(StartUpTest, WithoutSettingsShowsTheFirstEntriesAndABlockCountOfZero) {
  Open();
  EXPECT_EQ(window->windowTitle(), "Corvelle 3.4");
  EXPECT_EQ(Form().ComboBoxSize->currentText(), "Automatic");
  EXPECT_EQ(Form().ComboBoxMethod->currentText(), "Single-File");
  EXPECT_EQ(Form().ComboBoxMode->currentText(), "Secure");
  EXPECT_EQ(Form().EditNum->text(), "0");
  EXPECT_FALSE(Form().EditNum->isEnabled());
  EXPECT_FALSE(Form().CBRestore->isChecked());
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(Form().DirTreeFrom->Directory(), "?");
  EXPECT_EQ(Form().DirTreeTo->Directory(), "?");
  EXPECT_EQ(Form().ListView->count(), 0);
  EXPECT_EQ(Form().ProgressBar->value(), 0);
  EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(StartUpTest, SizeThreeShowsCustomAndEnablesTheBlockCount) {
  Open("[Settings]\nSize=3\nBytes=12\nMode=1\nRestore=1\n");
  EXPECT_EQ(Form().ComboBoxSize->currentText(), "Custom");
  EXPECT_TRUE(Form().EditNum->isEnabled());
  EXPECT_EQ(Form().EditNum->text(), "12");
  EXPECT_EQ(Form().ComboBoxMode->currentText(), "Overwrite");
  EXPECT_TRUE(Form().CBRestore->isChecked());
}

TEST_F(StartUpTest, TheBlockCountIsReadableEnabledOrNot) {
  Open("[Settings]\nSize=3\nBytes=128000\n");
  window->show();
  QLineEdit& count = *Form().EditNum;
  for (const char* text : {"128000", "999999", "000000"})
    EXPECT_TRUE(ShowsWhole(count, text)) << text;
  const QColor enabled = BrightestText(count);
  count.setEnabled(false);
  const QColor disabled = BrightestText(count);
  // On black: lime when enabled, a dimmer lime when not, both well readable.
  EXPECT_EQ(enabled, QColor(Qt::green));
  EXPECT_LT(Luminance(disabled), Luminance(enabled));
  EXPECT_GE((Luminance(disabled) + 0.05) / 0.05, 7.0) << disabled.name().toStdString();
  EXPECT_GT(disabled.green(), 2 * std::max(disabled.red(), disabled.blue())) << "still green";
  SaveScreenshot(*window, "main_window_blocks_disabled");
}

TEST_F(StartUpTest, NoChoiceKeepsTheTextsOfTheDesign) {
  // -1 chooses nothing; an index past the entries is treated alike.
  Open("[Settings]\nSize=-1\nMethod=-1\nMode=9\n");
  EXPECT_EQ(Form().ComboBoxSize->currentText(), "ComboBoxSize");
  EXPECT_EQ(Form().ComboBoxMethod->currentText(), "ComboBoxMethod");
  EXPECT_EQ(Form().ComboBoxMode->currentText(), "ComboBoxMode");
  EXPECT_FALSE(Form().EditNum->isEnabled());
}

TEST_F(StartUpTest, AVolumeOnTheCommandLineIsSelectedAndFocused) {
  for (const char* name : {"a.txt", "set_#1.vol", "z.bin"})
    WriteFile(files.File(name), std::string("x"));
  const QString volume = QString::fromStdString(files.File("set_#1.vol"));
  Open("", {volume, "ignored-second-argument"});
  EXPECT_EQ(Form().EditIn->text(), volume);
  EXPECT_EQ(Form().DirTreeFrom->Directory(), files.Dir());
  EXPECT_EQ(Captions(), (QStringList{"a.txt", "set_#1.vol", "z.bin"}));
  ASSERT_NE(Form().ListView->currentItem(), nullptr);
  EXPECT_EQ(Form().ListView->currentItem()->text(), "set_#1.vol");
  EXPECT_TRUE(Form().ListView->currentItem()->isSelected());
  window->show();
  window->activateWindow();
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), Form().ListView);
}

TEST_F(StartUpTest, TheBrowserCheckFindsTheClassesKey) {
  Open();
  EXPECT_FALSE(program::BrowserFound());  // the desktop probe is off in the tests
  platform::CreateKey(platform::Hive::ClassesRoot, "http\\shell\\open\\command");
  Open();
  EXPECT_TRUE(program::BrowserFound());
}

TEST_F(StartUpTest, TheVolumeAssociationIsRepairedOnlyWhenHandlerIsOn) {
  Open("[Settings]\nHandler=0\n");
  EXPECT_FALSE(platform::OpenKey(platform::Hive::ClassesRoot, ".vol").has_value());
  EXPECT_TRUE(program::DefVolHandler());
  fs::remove(home.Path() / "HKEY_CURRENT_USER.reg");  // the next start is a first run again
  Open("[Settings]\nHandler=1\n");
  EXPECT_TRUE(platform::OpenKey(platform::Hive::ClassesRoot, ".vol").has_value());
  EXPECT_TRUE(program::DefVolHandler());
  EXPECT_TRUE(prompt.shown.empty());
}

// The desktop's default is the user's: a start that takes the association
// back in the program's own store leaves a default the user chose with
// xdg-mime as it stands, and writes nothing beside it (no lock either).
TEST_F(StartUpTest, TheRepairLeavesTheUsersDesktopDefaultAlone) {
  fs::create_directories(home.Path() / "system-data/applications");
  WriteFile(home.File("system-data/applications/corvelle.desktop"),
            std::string("[Desktop Entry]\n"));
  fs::create_directories(home.Path() / "config");
  const std::string chosen =
      "[Default Applications]\napplication/x-corvelle-volume=other.desktop;\n";
  WriteFile(home.File("config/mimeapps.list"), chosen);
  const auto written = fs::last_write_time(home.File("config/mimeapps.list"));

  Open("[Settings]\nHandler=1\n");
  EXPECT_TRUE(platform::OpenKey(platform::Hive::ClassesRoot, ".vol").has_value())
      << "the program's own store is repaired";
  EXPECT_EQ(ReadText(home.File("config/mimeapps.list")), chosen);
  EXPECT_EQ(fs::last_write_time(home.File("config/mimeapps.list")), written);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(home.Path() / "config"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, std::vector<std::string>{"mimeapps.list"});
}

TEST_F(StartUpTest, ADirectoryOrAMissingFileOnTheCommandLineSetsNothing) {
  WriteFile(files.File("set_#1.vol"), std::string("x"));
  // Names on this system differ by letter case: "SET_#1.VOL" is no file here.
  for (const std::string& argument :
       {files.Dir(), files.File("missing.vol"), files.File("SET_#1.VOL")}) {
    Open("", {QString::fromStdString(argument)});
    EXPECT_EQ(Form().EditIn->text(), "") << argument;
    EXPECT_EQ(Form().DirTreeFrom->Directory(), "?") << argument;
    EXPECT_EQ(Form().ListView->count(), 0) << argument;
  }
}

TEST_F(StartUpTest, ARegistryErrorEndsCreationInTheErrorBoxAndTheWindowOpens) {
  // A hive file that does not parse is a registry error.
  WriteFile((home.Path() / "HKEY_CLASSES_ROOT.reg").string(), std::string("not a hive\n"));
  Open("[Settings]\nSize=3\n");
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].kind, ui::TBoxKind::Error);
  EXPECT_EQ(prompt.shown[0].caption, "Corvelle 3.4");
  EXPECT_TRUE(prompt.shown[0].text.endsWith(".")) << prompt.shown[0].text.toStdString();
  // Steps after the browser check were skipped: design texts and caption stay.
  EXPECT_EQ(window->windowTitle(), "Corvelle");
  EXPECT_EQ(Form().ComboBoxSize->currentText(), "ComboBoxSize");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace corvelle::test
