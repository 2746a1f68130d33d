// Verify from the window: the set of a volume checked without restoring it,
// from the Run menu and from the file list's menu, shown in a dialog.
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/volume_hashing.h"
#include "program/settings_store.h"
#include "tests/shell/screenshot.h"
#include "tests/support/recording_system.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/verify_dialog.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

// The real files, but a volume's bytes are read only once the gate opens: a
// check that reads a slow disk, held where the test wants it.
class GatedSystem final : public ForwardingSystem {
 public:
  // Wraps every file opened, not just volumes; the size of each read decides later whether it
  // waits. A failed open is handed on as null, since a wrapper around it would hide the failure
  // until the first read.
  std::unique_ptr<platform::File> OpenRead(const std::string& path) override {
    auto real = Real().OpenRead(path);
    if (!real) return real;
    return std::make_unique<GatedFile>(std::move(real), *this);
  }
  // Lets the held reads go, and all later ones too: the gate never shuts again, so a second check
  // on the same system runs straight through.
  void Open() {
    {
      // Changed under the mutex so that a reader between testing the flag and falling asleep
      // cannot miss the notification.
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  // Changed under the mutex but polled by the tests without it, hence atomic.
  std::atomic<int> waiting{0};  // reads held at the gate

 private:
  // Holds a reference to its system, so the system has to outlive every file opened through it.
  class GatedFile final : public ForwardingFile {
   public:
    GatedFile(std::unique_ptr<platform::File> real, GatedSystem& gate)
        : ForwardingFile(std::move(real)), gate_(gate) {}
    // The records are read in small pieces; a volume's bytes in whole buffers.
    std::int64_t Read(void* buffer, std::int64_t count) override {
      // Judged by the count asked for, not by the bytes left in the file.
      if (count >= static_cast<std::int64_t>(engine::TVolumeHashing::kReadBytes)) {
        std::unique_lock lock(gate_.mutex_);
        // Counted before the wait gives up the mutex: once a test sees more than 0, a reader has
        // come as far as the gate.
        ++gate_.waiting;
        // The condition is tested before sleeping and after each waking, so an open gate holds
        // nobody and a spurious wake-up lets nobody through.
        gate_.changed_.wait(lock, [&] { return gate_.open_; });
        --gate_.waiting;
      }
      // Outside the lock, so the real read holds up neither Open() nor another reader.
      return real_->Read(buffer, count);
    }

   private:
    GatedSystem& gate_;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_.
  bool open_ = false;
};

// Starts each test with a set that the window itself has split from report.doc into vols/, so the
// checks meet real volumes and a real checksum list. The helpers wait for a dialog's check and
// read its labels and table; SplitWithRecovery() adds a second set in rvols/ and leaves the first
// as it is.
class VerifyTest : public MainWindowTest {
 protected:
  void SetUp() override {
    fs::create_directory(files.Path() / "vols");
    // 41060 bytes: five blocks of 8192 and a sixth of 100 bytes. At two blocks a volume that makes
    // three volumes, the number the tests count on.
    WriteFile(files.File("report.doc"), PatternBytes(5 * 8192 + 100));
    Open();
    window->show();
    // Three volumes of at most two blocks (the record in a third), and a list.
    Type(Form().ComboBoxSize, "Custom");
    program::Settings().Bytes = 3;
    Boxes(files.File("report.doc"), Vols());
    window->FileSplitClick();
    WaitForJob();
    // A fatal failure here keeps the test's body from running on a set that was not made.
    ASSERT_EQ(Status(), "Finished sucessfuly");
  }
  std::string Vols() { return files.Dir() + "vols/"; }
  // Volumes count from 1, and the source's extension is dropped: Volume(2) ends in
  // "report_#2.vol".
  std::string Volume(int v) { return Vols() + "report_#" + std::to_string(v) + ".vol"; }
  // Serves the window until the check's dialog is up and its check has ended.
  ui::TVerifyDialog* WaitForDialog() {
    // Looks once and does not wait for a dialog to appear: the command must have created it by
    // now. Null means there is none, which callers test before using it.
    auto* dialog = window->findChild<ui::TVerifyDialog*>();
    if (dialog) WaitForCheck(*dialog);
    return dialog;
  }
  static void WaitForCheck(ui::TVerifyDialog& dialog) {
    // At most 2000 rounds of 5 ms, some ten seconds. Running out of rounds is no failure here; the
    // caller's check of the verdict has to notice it.
    for (int round = 0; round < 2000 && dialog.Checking(); ++round) QTest::qWait(5);
    // Serves what is still queued when the check reports its end.
    QCoreApplication::processEvents();
  }
  static QStringList Lines(const ui::TVerifyDialog& dialog) {
    QStringList lines;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) lines << label->text();
    return lines;
  }
  // Splits the file again into rvols/ with one recovery volume; the
  // recovery volumes' names.
  std::vector<std::string> SplitWithRecovery() {
    fs::create_directory(files.Path() / "rvols");
    // The setting is shared by the whole program, so it is put back after the split; otherwise
    // later splits would make recovery volumes too.
    program::RecoverySetting() = {1, false};
    // Only the output changes: "In:" still names report.doc and the block count is still 3, so the
    // data volumes are cut as in vols/.
    Form().EditOut->setText(QString::fromStdString(files.Dir() + "rvols/"));
    window->FileSplitClick();
    WaitForJob();
    program::RecoverySetting() = {};
    // Not an ASSERT, which needs a function returning void.
    EXPECT_EQ(Status(), "Finished sucessfuly");
    std::vector<std::string> recovery;
    for (const auto& entry : fs::directory_iterator(files.Path() / "rvols"))
      if (const std::string name = entry.path().filename().string();
          name.find("-rec") != std::string::npos)
        recovery.push_back(name);
    return recovery;
  }
  QStringList Column(QTableWidget* table, int column) {
    QStringList texts;
    // Needs an item in every cell of the column; item() gives null for an empty one.
    for (int row = 0; row < table->rowCount(); ++row) texts << table->item(row, column)->text();
    return texts;
  }
};

TEST_F(VerifyTest, TheRunMenuChecksTheSetOfTheVolumeInIn) {
  // The second volume on purpose: any member has to lead to the whole set.
  Form().EditIn->setText(QString::fromStdString(Volume(2)));
  Form().FileVerify->trigger();
  ui::TVerifyDialog* dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Verdict(), "The set is complete: a restore would succeed.");
  EXPECT_EQ(Status(), "The set is complete.");
  ASSERT_NE(dialog->Volumes(), nullptr);
  // Of the columns read here, 0 holds the volume's number, 2 whether its file is present, and 4
  // how it compares with the checksum list.
  EXPECT_EQ(Column(dialog->Volumes(), 0), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(Column(dialog->Volumes(), 2), (QStringList{"present", "present", "present"}));
  EXPECT_EQ(Column(dialog->Volumes(), 4), (QStringList{"matches", "matches", "matches"}));
  EXPECT_TRUE(dialog->isVisible());
  SaveScreenshot(*dialog, "verify_dialog_complete");
  dialog->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(window->findChild<ui::TVerifyDialog*>(), nullptr) << "gone once closed";
}

TEST_F(VerifyTest, TheListsMenuOnAVolumeNamesWhatIsMissingOrDamaged) {
  // A byte of volume 2's data changed; volume 3 gone.
  {
    // Opened for reading and writing, because writing alone would empty the file. Offset 100 lies
    // in the volume's first block, far ahead of the record at its end, so the size and the record
    // stay as they were.
    std::fstream volume(Volume(2), std::ios::in | std::ios::out | std::ios::binary);
    volume.seekp(100);
    volume.put('\x7f');
  }
  fs::remove(Volume(3));
  Form().DirTreeFrom->SetDirectory(Vols());
  QListWidget* list = Form().ListView;
  QListWidgetItem* first = Entry("report_#1.vol");
  ASSERT_NE(first, nullptr);
  const QPoint at = list->visualItemRect(first).center();
  // Stands in for a right click at that point. The emit has to return with the menu still up, as
  // the next lines look for it and trigger its entry.
  emit list->customContextMenuRequested(at);
  auto* menu = window->findChild<QMenu*>("ListMenu");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions().first()->text(), "&Verify Set...");
  menu->actions().first()->trigger();
  // The last check of this test expects no menu at all, so this one must be gone by then.
  menu->close();
  ui::TVerifyDialog* dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Verdict(), "The set is incomplete or damaged: a restore would not succeed.");
  EXPECT_EQ(Column(dialog->Volumes(), 0), (QStringList{"1", "2", "3 and later"}));
  EXPECT_EQ(Column(dialog->Volumes(), 2).last(), "missing");
  // Index 1 is volume 2, the one with the changed byte.
  EXPECT_EQ(Column(dialog->Volumes(), 4)[1], "does not match");
  // The engine's own sentences name each file.
  const QStringList lines = Lines(*dialog);
  EXPECT_FALSE(lines.filter("report_#2.vol").isEmpty()) << lines.join("\n").toStdString();
  SaveScreenshot(*dialog, "verify_dialog_damaged");
  dialog->close();

  // A file that is no volume has no such menu.
  WriteFile(files.File("vols/notes.txt"), std::string("x"));
  Form().DirTreeFrom->Refresh();
  // notes.txt was written after the list was filled; without a reload Entry() would not find it.
  window->ReloadListView();
  emit list->customContextMenuRequested(list->visualItemRect(Entry("notes.txt")).center());
  EXPECT_EQ(window->findChild<QMenu*>("ListMenu"), nullptr);
}

TEST_F(VerifyTest, TheDataChoiceReadsEveryVolumeWhereNoListDoes) {
  // Takes the checksum list away and leaves the three volumes whole, so the set still counts as
  // complete although nothing can be compared.
  fs::remove(Vols() + "report.xxh128");
  Form().EditIn->setText(QString::fromStdString(Volume(1)));
  window->FileVerifyClick();
  ui::TVerifyDialog* dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Verdict(), "The set is complete: a restore would succeed.");
  EXPECT_TRUE(Lines(*dialog).contains("not checked: no checksum list beside the volumes"));
  EXPECT_FALSE(dialog->DataChoice()->isChecked());
  EXPECT_FALSE(dialog->StopButton()->isEnabled()) << "nothing to stop";
  SaveScreenshot(*dialog, "verify_dialog_no_list");

  dialog->DataChoice()->setChecked(true);
  dialog->CheckButton()->click();
  WaitForCheck(*dialog);
  EXPECT_EQ(dialog->Verdict(), "The set is complete: a restore would succeed.");
  // contains() compares whole lines, so the shorter text of the first check would not pass: the
  // added words show that the volumes were read this time.
  EXPECT_TRUE(Lines(*dialog).contains(
      "not checked: no checksum list beside the volumes (every volume was read)"))
      << Lines(*dialog).join("\n").toStdString();
  EXPECT_EQ(Column(dialog->Volumes(), 0), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(Status(), "The set is complete.");
  SaveScreenshot(*dialog, "verify_dialog_data_read");
}

TEST_F(VerifyTest, ALongCheckCanBeStoppedAndCheckedAgain) {
  // Declared before the dialog and so destroyed after it: the dialog's check reads through this
  // system to the last.
  GatedSystem gated;
  ui::TVerifyDialog dialog(gated, Volume(1), window.get());
  dialog.show();
  // Waits up to some ten seconds for a read to be held. From then on the check cannot end by
  // itself, so the state of the buttons can be examined at leisure.
  for (int round = 0; round < 2000 && gated.waiting == 0; ++round) QTest::qWait(5);
  ASSERT_GT(gated.waiting, 0) << "the check reads the volumes";
  EXPECT_TRUE(dialog.Checking());
  EXPECT_EQ(dialog.Verdict(), "Checking the set of report_#1.vol...");
  EXPECT_TRUE(dialog.findChild<QProgressBar*>("Progress")->isVisible());
  EXPECT_TRUE(dialog.StopButton()->isEnabled());
  EXPECT_FALSE(dialog.CheckButton()->isEnabled()) << "one check at a time";
  EXPECT_FALSE(dialog.DataChoice()->isEnabled());
  SaveScreenshot(dialog, "verify_dialog_checking");

  // Stop comes before the gate opens. The other way round, the check might finish first and report
  // a complete set.
  dialog.StopButton()->click();
  gated.Open();  // the read under way ends; no other begins
  WaitForCheck(dialog);
  ASSERT_FALSE(dialog.Checking());
  EXPECT_EQ(dialog.Verdict(), "The check was stopped before it was done.");
  EXPECT_FALSE(dialog.findChild<QProgressBar*>("Progress")->isVisible());
  EXPECT_TRUE(dialog.CheckButton()->isEnabled());
  SaveScreenshot(dialog, "verify_dialog_stopped");

  // The same dialog must be able to start afresh after a stop; the gate is open now, so nothing
  // holds this check.
  dialog.CheckButton()->click();
  WaitForCheck(dialog);
  EXPECT_EQ(dialog.Verdict(), "The set is complete: a restore would succeed.");
  EXPECT_EQ(Column(dialog.Volumes(), 4), (QStringList{"matches", "matches", "matches"}));
}

TEST_F(VerifyTest, ClosingTheDialogStopsItsCheck) {
  GatedSystem gated;
  // The pointer turns null when the dialog is deleted, which is how the test sees its end. The
  // dialog is on the heap because WA_DeleteOnClose deletes it.
  QPointer<ui::TVerifyDialog> dialog = new ui::TVerifyDialog(gated, Volume(1), window.get());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  for (int round = 0; round < 2000 && gated.waiting == 0; ++round) QTest::qWait(5);
  ASSERT_GT(gated.waiting, 0);
  dialog->close();  // as the window's close button does; the Close button rejects alike
  QCoreApplication::processEvents();
  // A read is still held at the gate, so the check cannot have ended; deleting the dialog now
  // would pull it from under its own check.
  ASSERT_FALSE(dialog.isNull()) << "kept while its check lets go of the files";
  EXPECT_FALSE(dialog->isVisible()) << "gone from the screen at once";
  gated.Open();
  // Serves events until the deletion has cleared the pointer, or gives up after about ten seconds.
  for (int round = 0; round < 2000 && dialog; ++round) QTest::qWait(5);
  EXPECT_TRUE(dialog.isNull()) << "closed for good once the check has ended";
}

// The set split again with one recovery volume, into rvols/: a set that
// survives the loss of any one of its volumes.
TEST_F(VerifyTest, ASetItsRecoveryVolumesCanRebuildIsOneARestoreWouldSucceedWith) {
  const std::vector<std::string> recovery = SplitWithRecovery();
  // Fatal, because recovery[0] is used below.
  ASSERT_EQ(recovery.size(), 1u) << "one recovery volume beside the three data volumes";
  const auto volume = [&](const std::string& name) { return files.Dir() + "rvols/" + name; };

  fs::remove(volume("report_#2.vol"));
  const QString rebuilding =
      "The set is damaged, but its recovery volumes can rebuild it: a restore would succeed.";
  // From a data volume, from the recovery volume, and from the one that is gone.
  for (const std::string& picked : {std::string("report_#1.vol"), recovery[0]}) {
    // Never shown: the check starts with the dialog's construction, not with its appearance.
    ui::TVerifyDialog dialog(platform::SystemFileSystem(), volume(picked), window.get());
    WaitForCheck(dialog);
    EXPECT_EQ(dialog.Verdict(), rebuilding) << picked;
    // One data volume is gone and one recovery volume is good, so the rebuild needs 1 of 1.
    EXPECT_EQ(dialog.RecoveryLine(),
              "Missing or damaged volumes: 1. A rebuild takes 1 of the 1 good recovery volumes.")
        << picked;
    ASSERT_NE(dialog.Volumes(), nullptr) << picked;
    EXPECT_EQ(Column(dialog.Volumes(), 2)[1], "missing") << picked;
  }
  {
    // The path names the file removed above; the set is found from the volumes beside it.
    ui::TVerifyDialog gone(platform::SystemFileSystem(), volume("report_#2.vol"), window.get());
    WaitForCheck(gone);
    EXPECT_EQ(gone.Verdict(), rebuilding);
  }
  // The window's status line says it too.
  Form().EditIn->setText(QString::fromStdString(volume("report_#1.vol")));
  window->FileVerifyClick();
  ui::TVerifyDialog* dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Verdict(), rebuilding);
  EXPECT_EQ(Status(), "The set is damaged, but its recovery volumes can rebuild it.");
  EXPECT_TRUE(Lines(*dialog).contains(dialog->RecoveryLine()));
  dialog->show();
  SaveScreenshot(*dialog, "verify_dialog_rebuilding");
  dialog->close();
  QCoreApplication::processEvents();

  // Two volumes lost, one recovery volume: too few.
  fs::remove(volume("report_#3.vol"));
  // Volumes 2 and 3 are both gone now. One recovery volume makes up for one loss, so two are
  // beyond it and the verdict turns.
  ui::TVerifyDialog lost(platform::SystemFileSystem(), volume("report_#1.vol"), window.get());
  WaitForCheck(lost);
  EXPECT_EQ(lost.Verdict(), "The set is incomplete or damaged: a restore would not succeed.");
  EXPECT_EQ(lost.RecoveryLine(),
            "Missing or damaged volumes: 2. Good recovery volumes: 1, too few to rebuild.");
  lost.show();
  SaveScreenshot(lost, "verify_dialog_too_few_recovery");
}

// The pass against the recovery record reads the whole set once more: the
// bar starts again for it, says which pass it is, and runs to its end.
TEST_F(VerifyTest, TheRecoveryPassHasABarOfItsOwn) {
  ASSERT_EQ(SplitWithRecovery().size(), 1u);
  ui::TVerifyDialog dialog(platform::SystemFileSystem(), files.Dir() + "rvols/report_#1.vol",
                           window.get());
  dialog.show();
  auto* bar = dialog.findChild<QProgressBar*>("Progress");
  QString verdictInPass;
  // Stays -1 if the recovery pass never moves the bar, which the check for 1000 would report.
  int highest = -1;
  // Connected before WaitForCheck() serves the events that move the bar.
  QObject::connect(bar, &QProgressBar::valueChanged, &dialog, [&](int value) {
    // A maximum of 1000 marks the recovery pass; the pass before it counts volumes, so its maximum
    // is their number.
    if (bar->maximum() != 1000) return;
    // Taken once, at the first step above 0, while the pass is still under way; after the check
    // the verdict is a different one.
    if (verdictInPass.isEmpty() && value > 0) {
      verdictInPass = dialog.Verdict();
      SaveScreenshot(dialog, "verify_dialog_recovery_pass");
    }
    highest = std::max(highest, value);
  });
  WaitForCheck(dialog);
  EXPECT_EQ(verdictInPass, "Checking the set of report_#1.vol against its recovery volumes...");
  EXPECT_EQ(highest, 1000) << "every byte of the pass counted";
  EXPECT_EQ(bar->format(), "%p%");
  EXPECT_EQ(dialog.Verdict(), "The set is complete: a restore would succeed.");
  EXPECT_FALSE(bar->isVisible());
  // A check again counts volumes first.
  dialog.CheckButton()->click();
  // Read straight after the click, before the check can reach its recovery pass. Qt puts the bar's
  // value for %v and its maximum for %m, where %p is the percentage.
  EXPECT_EQ(bar->format(), "%v of %m volumes read");
  // Lets the second check end before the dialog goes out of scope.
  WaitForCheck(dialog);
}

TEST_F(VerifyTest, NothingToCheckSaysSo) {
  Form().EditIn->clear();
  window->FileVerifyClick();
  EXPECT_EQ(Status(), "No input file path specified");
  // A directory exists but is no file, so it gets the same answer as a missing one.
  Form().EditIn->setText(QString::fromStdString(Vols()));
  window->FileVerifyClick();
  EXPECT_EQ(Status(), "Specified file doesn't exist");
  // Both refusals come before a dialog is created, so the status line alone tells of them.
  EXPECT_EQ(window->findChild<ui::TVerifyDialog*>(), nullptr);
  // A file that is no volume: the dialog says so.
  Form().EditIn->setText(QString::fromStdString(files.File("report.doc")));
  window->FileVerifyClick();
  ui::TVerifyDialog* dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Verdict(), "report.doc is not a volume: it holds no valid volume record.");
  // Without a valid record there is no set to list, so no table is made and callers must expect
  // null.
  EXPECT_EQ(dialog->Volumes(), nullptr);
  SaveScreenshot(*dialog, "verify_dialog_no_volume");
}

}  // namespace
}  // namespace corvelle::test
