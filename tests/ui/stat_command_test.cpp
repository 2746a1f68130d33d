// The Stat command through the real main window and its stat dialog.
#include <sys/stat.h>

#include <QTest>
#include <functional>

#include "controls/sort_grid.h"
#include "engine/volume_format.h"
#include "program/title.h"
#include "stat_dialog/StatDlg.h"
#include "tests/ui/main_window_fixture.h"

namespace corvelle::test {
namespace {

// Clicks the Stat button of a real main window and watches what follows: a status text, an error
// box, or the stat dialog filled from a volume the test wrote. The window calls back into the
// fixture to show its one dialog. That dialog's queued Shown signal counts the showing, runs the
// test's own checks and closes the dialog, which lets the click return. So a test calls Stat() and
// can judge the outcome on the next line.
class StatCommandTest : public MainWindowTest {
 protected:
  void SetUp() override {
    Open();
    // As at start-up: the dialog is created once, after the main window.
    dialog_ = new inspect::TStatDialog(program::kProgramTitle, window.get());
    window->SetDialogs(
        {.showStat = [this](const inspect::TStatInfo& info) { dialog_->ShowModal(info); }});
    // Looked at and closed once the modal loop runs.
    QObject::connect(
        dialog_, &inspect::TStatDialog::Shown, dialog_,
        [this] {
          ++shown_;
          if (whileShown_) whileShown_(*dialog_);
          // Ends the modal loop; without it the click in Stat() would not come back.
          dialog_->close();
        },
        Qt::QueuedConnection);
  }

  // Puts the path into "In:" and clicks the Stat tool button. `whileShown`
  // runs if the stat dialog opens, then the dialog is closed.
  void Stat(const std::string& path, std::function<void(inspect::TStatDialog&)> whileShown = {}) {
    Form().EditIn->setText(QString::fromStdString(path));
    // Reset per call, so a count of 1 after a second Stat() means that call opened the dialog.
    shown_ = 0;
    // Kept in a member because the slot connected in SetUp serves every call; an empty function
    // just has the dialog closed.
    whileShown_ = std::move(whileShown);
    QTest::mouseClick(Form().SButStat, Qt::LeftButton);
    EXPECT_FALSE(dialog_->isVisible());
  }
  // The dialog's five texts for the volume, read from grid row 1, where its values stand.
  static QStringList Row(inspect::TStatDialog& dialog) {
    QStringList texts;
    for (int c = 0; c < 5; ++c) texts << dialog.Grid()->Cell(c, 1);
    return texts;
  }
  // Writes 100 bytes of data with the record behind them, as name + ".vol": the file
  // "report.doc.vol" carries the name "report.doc" in its record. The size 1457664 is shown in the
  // grid as "1457.664".
  std::string Volume(const std::string& name, std::int32_t volume, std::int32_t count) {
    const auto record = engine::ComposeVolumeRecord(engine::TMethod::SingleFile, name, 1457664,
                                                    1234567890, volume, count);
    WriteFile(files.File(name + ".vol"), std::string(100, 'd') + *record);
    return files.File(name + ".vol");
  }
  inspect::TStatDialog* dialog_ = nullptr;  // owned by the window
  std::function<void(inspect::TStatDialog&)> whileShown_;
  int shown_ = 0;
};

TEST_F(StatCommandTest, TestsOfTheInputPathInTheirOrder) {
  WriteFile(files.File("notes.txt"), std::string("Most text files end like this.\n"));
  // Each path passes the tests before its own: the second is not empty but names no directory, the
  // third has a directory but no file, the fourth exists but ends in no record.
  const struct {
    std::string in, status;
  } cases[] = {
      {"", "No input file path specified"},
      {"report_#1.vol", "No media or device available"},
      {files.File("missing.vol"), "Specified file doesn't exist"},
      {files.File("notes.txt"), "Selected file is not a split archive"},
  };
  for (const auto& c : cases) {
    Stat(c.in);
    EXPECT_EQ(Status().toStdString(), c.status) << c.in;
    EXPECT_EQ(shown_, 0) << c.in;
  }
  EXPECT_TRUE(prompt.shown.empty());
  EXPECT_FALSE(QGuiApplication::overrideCursor()) << "the hourglass is gone";
}

TEST_F(StatCommandTest, TwoVolumesInARow) {
  // A text of the test's own, so that a status cleared by the command would show as well as one
  // replaced.
  Form().StatusBar->setText("before");
  Stat(Volume("report.doc", 3, 12), [](inspect::TStatDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Corvelle 3.4");
    EXPECT_EQ(Row(dialog).mid(0, 4),
              QStringList({"report.doc", "1457.664", "Single-File", "3 of 12"}));
    EXPECT_FALSE(Row(dialog)[4].isEmpty());
  });
  EXPECT_EQ(shown_, 1);
  Stat(Volume("other.bin", 1, 1), [](inspect::TStatDialog& dialog) {
    EXPECT_EQ(Row(dialog).mid(0, 4),
              QStringList({"other.bin", "1457.664", "Single-File", "1 of 1"}));
  });
  EXPECT_EQ(shown_, 1);
  EXPECT_EQ(Status(), "before") << "a shown volume changes no status text";
  EXPECT_EQ(window->findChildren<inspect::TStatDialog*>().size(), 1) << "one dialog for all uses";
}

TEST_F(StatCommandTest, AVolumeThatCannotBeOpenedGoesToTheErrorBox) {
  // A pipe passes the test for existence but is no regular file, and a plain open for reading
  // would wait for a writer. Mode 0600 lets the owner read it, so permissions are not the reason
  // for the refusal.
  ASSERT_EQ(::mkfifo(files.File("pipe.vol").c_str(), 0600), 0);
  Stat(files.File("pipe.vol"));
  EXPECT_EQ(shown_, 0);
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].kind, ui::TBoxKind::Error);
  EXPECT_TRUE(prompt.shown[0].text.startsWith("Cannot open file"))
      << prompt.shown[0].text.toStdString();
  EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST_F(StatCommandTest, RunsWhileAJobWaitsForAnAnswer) {
  const std::string volume = Volume("report.doc", 3, 12);
  // A restore whose first volume is missing asks for it and waits.
  Form().DirTreeTo->SetDirectory(files.Dir());
  Boxes(files.File("gone_#1.vol"), files.Dir());
  int asked = 0;
  // Answers the restore's question once onShow has returned, so the waiting job can end.
  prompt.fallback = engine::TAnswer::Cancel;
  prompt.onShow = [&](const ShownBox& box) {
    // Only questions reach asked++. The first finds 0 and goes on; a later one returns here but is
    // still counted, which the check for 1 at the end would catch.
    if (box.kind != ui::TBoxKind::Question || asked++) return;
    ASSERT_TRUE(window->JobRunning());
    Stat(volume, [](inspect::TStatDialog& dialog) {
      EXPECT_EQ(Row(dialog).mid(0, 4),
                QStringList({"report.doc", "1457.664", "Single-File", "3 of 12"}));
    });
    EXPECT_EQ(shown_, 1);
  };
  window->FileRestoreClick();
  WaitForJob();
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace corvelle::test
