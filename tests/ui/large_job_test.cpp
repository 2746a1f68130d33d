// A job of more blocks than the bar's int holds, from the window: a 20 TiB
// source on a drive held in memory, stopped at the first disk-full question.
#include <QApplication>
#include <QDir>
#include <filesystem>

#include "program/settings_store.h"
#include "tests/support/pattern_drive.h"
#include "tests/ui/main_window_fixture.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

class LargeJobTest : public MainWindowTest {};

TEST_F(LargeJobTest, TheBarOfA20TiBSourceRunsInGroupsOfBlocks) {
  // The drive's directory exists on disk too, for the command's own tests.
  fs::create_directory(files.Path() / "vols");
  WriteFile(files.File("disk.img"), std::string());
  PatternDrive drive(files.Dir(), 90000);
  drive.AddDirectory("vols");
  constexpr std::int64_t kSize = std::int64_t{20} << 40;
  drive.AddSource("disk.img", kSize, 1710506096);

  const std::string settingsFile = home.File("Corvelle.dat");
  ui::TStartOptions options;
  options.settingsFile = settingsFile;
  options.prompt = &prompt;
  options.askDesktopForBrowser = false;
  options.fileSystem = &drive;
  window = std::make_unique<ui::TMainDialog>(options);
  window->show();
  Form().ComboBoxSize->setEditText("Custom");
  program::Settings().Bytes = 10;
  Boxes(files.File("disk.img"), files.Dir() + "vols/");

  // The first volume takes the small disk; the question before the second
  // shows the bar as far as it got.
  int maximum = 0;
  int value = -1;
  prompt.onShow = [&](const ShownBox&) {
    maximum = Form().ProgressBar->maximum();
    value = Form().ProgressBar->value();
    const QString shot = QDir::current().filePath("main_window_20tib.png");
    EXPECT_TRUE(window->grab().save(shot)) << shot.toStdString();
  };
  prompt.fallback = engine::TAnswer::Cancel;
  window->FileSplitClick();
  WaitForJob();
  ASSERT_FALSE(prompt.shown.empty());
  EXPECT_EQ(prompt.shown[0].kind, ui::TBoxKind::Question);
  // 2684354560 blocks, two to a step of the bar; ten blocks read for disk 1
  // (the tenth begins the next volume).
  EXPECT_EQ(maximum, 1342177280);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(drive.Names(), (std::vector<std::string>{"disk.img", "vols/disk_#1.vol"}));
}

}  // namespace
}  // namespace corvelle::test
