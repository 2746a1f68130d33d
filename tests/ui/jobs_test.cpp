// Jobs started from the window: a whole split and restore, a second job
// refused, closing refused, and the report of every ending.
#include <QApplication>
#include <QTest>
#include <filesystem>
#include <stdexcept>

#include "program/settings_store.h"
#include "tests/support/job_builders.h"
#include "tests/support/mounted_disk.h"
#include "tests/support/recording_system.h"
#include "tests/support/scripted_host.h"
#include "tests/ui/main_window_fixture.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

// The real system, except that no file can be opened for reading.
class UnreadableSystem final : public ForwardingSystem {
 public:
  std::unique_ptr<platform::File> OpenRead(const std::string&) override {
    throw std::runtime_error("read failure");
  }
  void Sleep(std::int32_t) override {}
};

class JobsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    for (const char* dir : {"src", "vols", "back"}) fs::create_directory(files.Path() / dir);
    source = PatternBytes(20000);
    WriteFile(files.File("src/source.bin"), source);
  }
  std::string Dir(const char* name) { return files.Dir() + name + "/"; }
  // Splits the source into vols/ from a window of its own, two blocks a volume.
  void MakeVolumes(ui::TStartOptions options) {
    options.fileSystem = nullptr;
    ui::TMainDialog splitter(options);
    splitter.Form().ComboBoxSize->setEditText("Custom");
    program::Settings().Bytes = 2;
    splitter.Form().EditIn->setText(QString::fromStdString(files.File("src/source.bin")));
    splitter.Form().EditOut->setText(QString::fromStdString(Dir("vols")));
    splitter.FileSplitClick();
    while (splitter.JobRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_EQ(FileNames(files.Path() / "vols"),
              (std::vector<std::string>{"source.xxh128", "source_#1.vol", "source_#2.vol"}));
    prompt.shown.clear();
  }
  ui::TStartOptions Options() {
    ui::TStartOptions options;
    options.settingsFile = home.File("Corvelle.dat");
    options.prompt = &prompt;
    options.askDesktopForBrowser = false;
    return options;
  }
  void ExpectAtRest() {
    EXPECT_FALSE(window->JobRunning());
    EXPECT_EQ(Form().ProgressBar->value(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  std::vector<char> source;
};

TEST_F(JobsTest, SplitAndRestoreThroughTheWindow) {
  Open("[Settings]\nSize=3\n");
  window->show();
  // Pick the source in the list, the destination in the tree, 2 blocks a volume.
  Form().DirTreeFrom->SetDirectory(Dir("src"));
  QListWidget* list = Form().ListView;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(0)).center());
  Form().DirTreeTo->SetDirectory(Dir("vols"));
  window->DirTreeToClick();
  Form().EditNum->clear();
  QTest::keyClicks(Form().EditNum, "2");
  window->FileSplitClick();
  EXPECT_EQ(Status(), "Spliting...");
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  WaitForJob();
  EXPECT_EQ(Status(), "Finished sucessfuly");
  EXPECT_EQ(Out(), Dir("vols") + "source.vol");
  // The volumes and, by default, their XXH3-128 checksum list.
  EXPECT_EQ(FileNames(files.Path() / "vols"),
            (std::vector<std::string>{"source.xxh128", "source_#1.vol", "source_#2.vol"}));
  EXPECT_EQ(Form().ProgressBar->maximum(), 3);  // one step a block
  ExpectAtRest();

  // Restore from the first volume into another directory.
  Boxes(Dir("vols") + "source_#1.vol", Dir("back"));
  Form().DirTreeTo->SetDirectory(Dir("back"));
  window->FileRestoreClick();
  EXPECT_EQ(Status(), "Restoring...");
  WaitForJob();
  EXPECT_EQ(Status(), "Finished sucessfuly");
  EXPECT_EQ(ReadFile(files.File("back/source.bin")), source);
  ExpectAtRest();
  for (const ShownBox& box : prompt.shown) ADD_FAILURE() << box.text.toStdString();
}

TEST_F(JobsTest, AnEmptySourceLeavesTheProgressBarAtRestNotBusy) {
  // An empty source has no block to count; a bar whose range is 0 to 0
  // shows Qt's busy animation, which would go on after the job.
  WriteFile(files.File("src/empty.bin"), std::string());
  Open();
  Boxes(files.File("src/empty.bin"), Dir("vols"));
  window->FileSplitClick();
  WaitForJob();
  EXPECT_EQ(Status(), "Finished sucessfuly");
  EXPECT_EQ(FileNames(files.Path() / "vols"),
            (std::vector<std::string>{"empty.xxh128", "empty_#1.vol"}));
  EXPECT_GT(Form().ProgressBar->maximum(), Form().ProgressBar->minimum());
  ExpectAtRest();
}

TEST_F(JobsTest, ASecondJobAndClosingAreRefusedWhileOneRuns) {
  Open();
  window->show();
  MakeVolumes(Options());
  // Volume 1 is missing: the restore asks for it and waits for the answer.
  fs::remove(Dir("vols") + "source_#1.vol");
  Form().DirTreeTo->SetDirectory(Dir("back"));
  Boxes(Dir("vols") + "source_#2.vol", Dir("back"));
  bool asked = false;
  prompt.onShow = [&](const ShownBox& box) {
    if (asked || box.kind != ui::TBoxKind::Question) return;
    asked = true;
    EXPECT_EQ(box.caption, "Confirm");
    Boxes(files.File("src/source.bin"), Dir("vols"));
    window->FileSplitClick();
    EXPECT_EQ(Status(), "Already spliting or restoring");
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
  };
  prompt.fallback = engine::TAnswer::Cancel;
  window->FileRestoreClick();
  WaitForJob();
  ASSERT_TRUE(asked);
  ASSERT_EQ(prompt.shown.size(), 2u);
  // Closing asks whether to stop the restore; Cancel keeps both.
  EXPECT_EQ(prompt.shown[1].kind, ui::TBoxKind::Question);
  EXPECT_EQ(prompt.shown[1].text, "Stop the running restore?");
  // The disk question answered Cancel: no error, the user's choice to stop.
  EXPECT_EQ(Status(), "Stopped before the job completed");
  EXPECT_EQ(FileNames(files.Path() / "vols"),
            (std::vector<std::string>{"source.xxh128", "source_#2.vol"}));
  EXPECT_TRUE(FileNames(files.Path() / "back").empty());
  ExpectAtRest();
  EXPECT_TRUE(window->close());
}

TEST_F(JobsTest, AFailureTheWorkerShowedGetsNoSecondBox) {
  struct Case {
    const char* name;
    const char* sizeText;
    std::string out;  // the Out: box
    std::string message;
  };
  // A drive too small for any volume: a tmpfs of 8 KiB, where the tests run as root.
  fs::create_directory(files.Path() / "tiny");
  const MountedDisk tiny = MountedDisk::Tmpfs(files.Path() / "tiny", "8k");
  const std::string tinyHolds =
      tiny.Mounted() ? std::to_string(fs::space(files.Path() / "tiny").capacity) : "";
  const Case cases[] = {
      {"no preset", "custom", Dir("vols"),
       "The volume size \"custom\" is none of Automatic, 720 KB, 1.4 MB and Custom.\n\rSplit "
       "canceled."},
      {"drive too small", "Automatic", tiny.Dir(),
       "The destination drive holds " + tinyHolds +
           " bytes, too few for a volume of more than one block of 8192 bytes.\n\rSplit "
           "canceled."},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.out == tiny.Dir() && !tiny.Mounted()) continue;
    prompt.shown.clear();
    Form().ComboBoxSize->setEditText(c.sizeText);
    Boxes(files.File("src/source.bin"), c.out);
    window->FileSplitClick();
    WaitForJob();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, ui::TBoxKind::Error);
    EXPECT_EQ(prompt.shown[0].text.toStdString(), c.message);
    EXPECT_EQ(Status(), "Interrupted by an error");
    ExpectAtRest();
  }
  EXPECT_TRUE(FileNames(files.Path() / "vols").empty());

  // A restore whose output cannot be created: a directory holds its name (in
  // secure mode that is a name that exists).
  MakeVolumes(Options());
  fs::create_directory(files.Path() / "back" / "source.bin");
  Form().ComboBoxMode->setCurrentText("Overwrite");
  Boxes(Dir("vols") + "source_#1.vol", Dir("back"));
  Form().DirTreeTo->SetDirectory(Dir("back"));
  window->FileRestoreClick();
  WaitForJob();
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].text.toStdString(),
            "The restored file " + Dir("back") +
                "source.bin cannot be created: Is a directory.\n\rRestore canceled.");
  EXPECT_EQ(Status(), "Interrupted by an error");
}

TEST_F(JobsTest, AVolumeCutShortWithoutAListIsNamedInABox) {
  Open("[Options]\nChecksum=none\n");
  Form().ComboBoxSize->setEditText("Custom");
  program::Settings().Bytes = 2;  // two blocks a volume
  Boxes(files.File("src/source.bin"), Dir("vols"));
  window->FileSplitClick();
  WaitForJob();
  ASSERT_EQ(FileNames(files.Path() / "vols"),
            (std::vector<std::string>{"source_#1.vol", "source_#2.vol"}));
  const std::string second = Dir("vols") + "source_#2.vol";
  fs::resize_file(second, fs::file_size(second) - 100);
  Boxes(Dir("vols") + "source_#1.vol", Dir("back"));
  Form().DirTreeTo->SetDirectory(Dir("back"));
  window->FileRestoreClick();
  WaitForJob();
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].kind, ui::TBoxKind::Error);
  EXPECT_TRUE(prompt.shown[0].text.contains(QString::fromStdString(second)))
      << prompt.shown[0].text.toStdString();
  EXPECT_TRUE(prompt.shown[0].text.contains("no valid volume record"));
  EXPECT_EQ(Status(), "Interrupted by an error");
  EXPECT_TRUE(FileNames(files.Path() / "back").empty());
}

TEST_F(JobsTest, AtAQuestionTheBarShowsEveryBlockReadSoFar) {
  // Three volumes of three blocks and one of one; the third is missing. The
  // worker does not wait for its steps, yet when the question comes the bar
  // holds the reads of volumes 1 and 2: three full blocks and the short read
  // that ends each.
  source = PatternBytes(10 * 8192);
  WriteFile(files.File("src/source.bin"), source);
  const engine::TSplitJob split =
      SplitJob(engine::TMethod::SingleFile, files.File("src/source.bin"),
               Dir("vols") + "source.vol", "Custom", 4);
  ScriptedUser splitter;
  ASSERT_EQ(RunJob(split, splitter).jobState, engine::kJobComplete);
  fs::remove(Dir("vols") + "source_#3.vol");

  Open();
  Boxes(Dir("vols") + "source_#1.vol", Dir("back"));
  Form().DirTreeTo->SetDirectory(Dir("back"));
  std::vector<int> barAtQuestions;
  prompt.onShow = [&](const ShownBox&) { barAtQuestions.push_back(Form().ProgressBar->value()); };
  prompt.fallback = engine::TAnswer::Cancel;
  window->FileRestoreClick();
  WaitForJob();
  EXPECT_EQ(barAtQuestions, (std::vector<int>{8}));
  EXPECT_EQ(Form().ProgressBar->maximum(), 10);
}

TEST_F(JobsTest, EveryEndingHasItsMessageAndStatus) {
  UnreadableSystem unreadable;
  struct Case {
    const char* name;
    bool split;
    bool unreadableFiles;
    const char* message;  // "" for none
    const char* status;
  };
  const Case cases[] = {
      {"split done", true, false, "", "Finished sucessfuly"},
      {"split exists", true, false,
       "A file with the input name pattern already exists, and\n\rthe operating mode is secure. "
       "Split canceled.",
       "Interrupted by an error"},
      {"split failed", true, true, "An unhandled system error occured split canceled.",
       "Interrupted by an error"},
      {"restore exists", false, false,
       "A file with the output name pattern already exists, and\n\rthe operating mode is secure. "
       "Restore canceled.",
       "Interrupted by an error"},
      {"restore failed", false, true, "An unhandled system error occured restore canceled.",
       "Interrupted by an error"},
      {"not a volume", false, false, "", "Interrupted by an error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* dir : {"vols", "back"}) {
      fs::remove_all(files.Path() / dir);
      fs::create_directory(files.Path() / dir);
    }
    ui::TStartOptions options = Options();
    options.fileSystem = c.unreadableFiles ? static_cast<platform::FileSystem*>(&unreadable)
                                           : &platform::SystemFileSystem();
    window = std::make_unique<ui::TMainDialog>(options);
    Form().DirTreeFrom->SetDirectory(Dir("vols"));
    prompt.shown.clear();
    // The job has ended by the time its ending is reported.
    prompt.onShow = [&](const ShownBox&) { EXPECT_FALSE(window->JobRunning()); };
    const std::string name = c.name;
    if (c.split) {
      if (name == "split exists") WriteFile(Dir("vols") + "source_#1.vol", std::string("old"));
      Boxes(files.File("src/source.bin"), Dir("vols"));
      window->FileSplitClick();
    } else {
      // A real volume set to restore from, then what the case needs.
      MakeVolumes(options);
      if (name == "restore exists") WriteFile(Dir("back") + "source.bin", std::string("old"));
      const std::string picked =
          name == "not a volume" ? files.File("src/source.bin") : Dir("vols") + "source_#1.vol";
      Boxes(picked, Dir("back"));
      Form().DirTreeTo->SetDirectory(Dir("back"));
      window->FileRestoreClick();
    }
    ASSERT_TRUE(window->JobRunning());
    WaitForJob();
    if (*c.message) {
      ASSERT_EQ(prompt.shown.size(), 1u);
      EXPECT_EQ(prompt.shown[0].kind, ui::TBoxKind::Error);
      EXPECT_EQ(prompt.shown[0].caption, "Error");
      EXPECT_EQ(prompt.shown[0].text.toStdString(), c.message);
    } else {
      EXPECT_TRUE(prompt.shown.empty());
    }
    EXPECT_EQ(Status().toStdString(), c.status);
    // Only a job without an error code reads the source directory again.
    EXPECT_EQ(Captions().contains("source_#1.vol"), name == "split done");
    ExpectAtRest();
  }
}

}  // namespace
}  // namespace corvelle::test
