// Recovery volumes from the window: [Options] Recovery= makes the split
// write them, a restore rebuilds a damaged volume and its status says so,
// and Settings > Recovery Volumes changes the setting and the file.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "program/settings_store.h"
#include "tests/shell/screenshot.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/recovery_dialog.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

class RecoveryWindowTest : public MainWindowTest {};

TEST_F(RecoveryWindowTest, TheSettingWritesRecoveryVolumesAndARestoreRebuildsFromThem) {
  Open("[Settings]\nSize=3\nBytes=2\n[Options]\nRecovery=1\n");
  for (const char* dir : {"src", "vols", "back"}) fs::create_directory(files.Path() / dir);
  const std::vector<char> source = PatternBytes(40000);
  WriteFile(files.File("src/source.bin"), source);
  Form().EditIn->setText(QString::fromStdString(files.File("src/source.bin")));
  Form().EditOut->setText(QString::fromStdString(files.Dir() + "vols/"));
  window->FileSplitClick();
  WaitForJob();
  EXPECT_EQ(Status(), "Finished sucessfuly");
  EXPECT_EQ(FileNames(files.Path() / "vols"),
            (std::vector<std::string>{"source.xxh128", "source_#1.vol", "source_#2.vol",
                                      "source_#3.vol", "source_#4.vol", "source_#R1-rec.vol"}));

  std::vector<char> damaged = ReadFile(files.File("vols/source_#2.vol"));
  damaged[10] ^= 0x20;
  WriteFile(files.File("vols/source_#2.vol"), damaged);
  prompt.shown.clear();
  Form().EditIn->setText(QString::fromStdString(files.Dir() + "vols/source_#1.vol"));
  Form().EditOut->setText(QString::fromStdString(files.Dir() + "back/"));
  Form().DirTreeTo->SetDirectory(files.Dir() + "back/");
  window->FileRestoreClick();
  WaitForJob();
  EXPECT_TRUE(prompt.shown.empty());
  EXPECT_EQ(Status(), "Finished sucessfuly. Rebuilt from the recovery volumes: source_#2.vol.");
  EXPECT_EQ(ReadFile(files.File("back/source.bin")), source);
}

TEST_F(RecoveryWindowTest, TheDialogTakesACountOrAPercentageAndSavesIt) {
  Open("[Options]\nRecovery=2\n");
  EXPECT_EQ(program::RecoverySetting(), (engine::TRecoveryAmount{2, false}));
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<ui::TRecoveryDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = true;
    EXPECT_EQ(dialog->EditRecovery()->text(), "2");
    auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    dialog->EditRecovery()->setText("12x");
    EXPECT_FALSE(ok->isEnabled());
    SaveScreenshot(*dialog, "recovery_dialog_refused");
    dialog->EditRecovery()->setText("10%");
    EXPECT_TRUE(ok->isEnabled());
    SaveScreenshot(*dialog, "recovery_dialog");
    ok->click();
  });
  window->MIOptionsRecoveryClick();
  EXPECT_TRUE(shown);
  EXPECT_EQ(program::RecoverySetting(), (engine::TRecoveryAmount{10, true}));
  EXPECT_EQ(program::TFileSettings(window->SettingsFile()).Recovery(),
            (engine::TRecoveryAmount{10, true}));
}

}  // namespace
}  // namespace corvelle::test
