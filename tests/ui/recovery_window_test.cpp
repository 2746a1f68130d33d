// Recovery volumes from the window: [Options] Recovery= makes the split
// write them, a restore rebuilds a damaged volume and its status says so,
// and Settings > Recovery Volumes changes the setting and the file.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "engine/volume_format.h"
#include "program/settings_store.h"
#include "tests/engine/multi_volumes.h"
#include "tests/shell/screenshot.h"
#include "tests/support/scripted_host.h"
#include "tests/support/simulated_drive.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/job_host.h"
#include "ui/recovery_dialog.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

// Follows recovery volumes from the setting to the rebuilt file. The first two tests drive the
// fixture's whole main window, with settings passed to Open as file text; the last builds a bare
// job host over a simulated drive, so that it can change disks while questions are being asked.
// Both restores compare the rebuilt file with its source, so the status text is not the sole proof
// of a rebuild.
class RecoveryWindowTest : public MainWindowTest {};

TEST_F(RecoveryWindowTest, TheSettingWritesRecoveryVolumesAndARestoreRebuildsFromThem) {
  Open("[Settings]\nSize=3\nBytes=2\n[Options]\nRecovery=1\n");
  for (const char* dir : {"src", "vols", "back"}) fs::create_directory(files.Path() / dir);
  const std::vector<char> source = PatternBytes(40000);
  WriteFile(files.File("src/source.bin"), source);
  Boxes(files.File("src/source.bin"), files.Dir() + "vols/");
  window->FileSplitClick();
  WaitForJob();
  EXPECT_EQ(Status(), "Finished sucessfuly");
  EXPECT_EQ(FileNames(files.Path() / "vols"),
            (std::vector<std::string>{"source.xxh128", "source_#1.vol", "source_#2.vol",
                                      "source_#3.vol", "source_#4.vol", "source_#R1-rec.vol"}));

  std::vector<char> damaged = ReadFile(files.File("vols/source_#2.vol"));
  // One flipped bit leaves volume 2 present and at its full length, so the restore has to find the
  // damage from the contents.
  damaged[10] ^= 0x20;
  WriteFile(files.File("vols/source_#2.vol"), damaged);
  // Drops whatever the split showed, so that the emptiness check below speaks for the restore
  // alone.
  prompt.shown.clear();
  Boxes(files.Dir() + "vols/source_#1.vol", files.Dir() + "back/");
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
  // The click below does not return while the modal dialog is open, so the checks are queued first
  // and run inside the dialog's own event loop.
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
    // Accepting the dialog is what lets the menu call return, so it comes after the other checks.
    ok->click();
  });
  window->MIOptionsRecoveryClick();
  EXPECT_TRUE(shown);
  EXPECT_EQ(program::RecoverySetting(), (engine::TRecoveryAmount{10, true}));
  // A fresh TFileSettings reads the file again, which shows that 10% reached the disk and not just
  // the settings in memory.
  EXPECT_EQ(program::TFileSettings(window->SettingsFile()).Recovery(),
            (engine::TRecoveryAmount{10, true}));
}

// A restore from removable media run by the window's job host: the question
// for a missing disk has a third button, "Skip this disk", and the skipped
// volume is rebuilt at the end from the recovery disk.
TEST(SkipThisDiskWindow, TheMissingDiskQuestionHasAThirdButtonThatSkipsIt) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "drive");
  std::filesystem::create_directories(dir.Path() / "shelf");
  std::filesystem::create_directories(dir.Path() / "back");
  // A disk takes 3 * 8192 = 24576 bytes. The source has 3 * 16384 - 100 = 49052 bytes and needs
  // three of them for its data, which makes the recovery volume disk 4.
  SimulatedDrive drive(dir.Path() / "drive", dir.Path() / "shelf", 3 * 8192);
  drive.SetRemovable(true);
  const std::string source = dir.File("source.bin");
  WriteFile(source, PatternBytes(3 * 16384 - 100));
  engine::TSplitJob split = SplitJobOf(true, source, dir.File("drive/source.vol"));
  split.Recovery = {1, false};
  ScriptedUser user;
  user.fallback = engine::TAnswer::Ok;
  // Puts an empty disk in after each answer, so the split finds room for its next volume when it
  // goes on.
  user.onAnswer = [&](const Question&, engine::TAnswer) { drive.InsertNewDisk(); };
  ASSERT_EQ(RunJob(split, user, drive).jobState, engine::kJobComplete);
  ASSERT_EQ(drive.DiskCount(), 4);  // three data volumes, then the recovery volume

  QWidget window;
  QProgressBar bar(&window);
  std::string status;
  ui::TJobWindow parts{&window,         &bar,
                       [](unsigned) {}, [&](unsigned, const std::string& more) { status = more; },
                       [] {},           [] {}};
  RecordingPrompt prompt;
  // Disk 2 is lost: disk 3 goes in for it, then the recovery disk.
  prompt.answers = {engine::TAnswer::Ok, engine::TAnswer::Skip, engine::TAnswer::Ok,
                    engine::TAnswer::Ok};
  QStringList buttons;
  // Runs before the answer is returned, so a disk put in here is already in the drive when the
  // restore looks again.
  prompt.onShow = [&](const ShownBox& shown) {
    if (shown.kind == ui::TBoxKind::QuestionOrSkip) {
      // The box as the window shows it.
      QMessageBox box(&window);
      ui::SetUpBox(box, shown.kind, shown.caption, shown.text);
      for (QAbstractButton* button : box.buttons()) buttons << button->text();
      box.show();
      SaveScreenshot(box, "skip_this_disk_question");
    }
    // The current box is already recorded, so the first question counts as 1. Question 1 gets disk
    // 3 in place of disk 2, question 2 is answered Skip and changes no disk, and question 3 gets
    // disk 4 with the recovery volume.
    const std::size_t asked = prompt.shown.size();
    if (asked == 1) drive.InsertDisk(3);
    if (asked == 3) drive.InsertDisk(4);
  };
  drive.InsertDisk(1);
  // Declared after the parts, prompt and drive it is given, so it is destroyed before them.
  ui::TJobHost host(parts, prompt, drive);
  host.StartNewThread(RestoreJobOf(true, dir.File("drive/source_#1.vol"), dir.Dir() + "back/"));
  while (host.Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // One more pass delivers events still queued when Running() turned false, before the status is
  // checked.
  QCoreApplication::processEvents();

  ASSERT_EQ(prompt.shown.size(), 3u);
  // Skipping is not offered at first: it comes with the second question, after Ok was answered
  // with the wrong disk in the drive.
  const std::vector<ui::TBoxKind> kinds = {ui::TBoxKind::Question, ui::TBoxKind::QuestionOrSkip,
                                           ui::TBoxKind::Question};
  for (std::size_t q = 0; q < kinds.size(); ++q)
    EXPECT_EQ(prompt.shown[q].kind, kinds[q]) << prompt.shown[q].text.toStdString();
  EXPECT_TRUE(buttons.contains("Skip this disk")) << buttons.join(", ").toStdString();
  EXPECT_EQ(buttons.size(), 3);
  EXPECT_EQ(ReadFile(dir.File("back/source.bin")), ReadFile(source));
  EXPECT_EQ(status, "Rebuilt from the recovery volumes: source_#2.vol.") << status;
}

}  // namespace
}  // namespace corvelle::test
