// Stopping a running job from the window: Escape, or closing the window,
// asks first; OK stops the job at its next block, Cancel lets it run on.
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <thread>

#include "program/settings_store.h"
#include "tests/support/recording_system.h"
#include "tests/ui/main_window_fixture.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kBlock = 8192;
// The source's blocks: enough for the job to be well under way, and still
// running, when the user acts.
constexpr std::int64_t kSourceBlocks = 40;

// Reads that take a while, as from a floppy disk.
class SlowFile final : public ForwardingFile {
 public:
  using ForwardingFile::ForwardingFile;
  std::int64_t Read(void* buffer, std::int64_t count) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    return ForwardingFile::Read(buffer, count);
  }
};

// Real files, on a drive that reports a floppy-sized capacity of five
// blocks (so the split pauses after every block, three blocks a volume) and
// whose reads are slow.
class SlowFloppy final : public ForwardingSystem {
 public:
  std::unique_ptr<platform::File> OpenRead(const std::string& path) override {
    auto real = Real().OpenRead(path);
    return real ? std::make_unique<SlowFile>(std::move(real)) : nullptr;
  }
  std::int64_t DriveCapacity(const std::string&) override { return 5 * kBlock; }
  void Sleep(std::int32_t) override { std::this_thread::sleep_for(std::chrono::milliseconds(15)); }
};

class StopJobTest : public MainWindowTest {
 protected:
  void SetUp() override {
    for (const char* dir : {"src", "vols", "back"}) fs::create_directory(files.Path() / dir);
    WriteFile(files.File("src/source.bin"), PatternBytes(kSourceBlocks * kBlock));
    ui::TStartOptions options;
    options.settingsFile = home.File("Corvelle.dat");
    options.prompt = &prompt;
    options.fileSystem = &slow;
    window = std::make_unique<ui::TMainDialog>(options);
    window->show();
  }
  std::string Dir(const char* name) { return files.Dir() + name + "/"; }
  void StartSplit() {
    Boxes(files.File("src/source.bin"), Dir("vols"));
    window->FileSplitClick();
    ASSERT_TRUE(window->JobRunning());
  }
  // Serves the window until the job has moved this many blocks on.
  void WaitForBlocks(int blocks) {
    while (window->JobRunning() && Form().ProgressBar->value() < blocks)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    ASSERT_TRUE(window->JobRunning()) << "the job ended before it could be stopped";
  }
  // Escape where the user's focus is: in the In: box.
  void PressEscape() {
    Form().EditIn->setFocus();
    QTest::keyClick(Form().EditIn, Qt::Key_Escape);
  }
  QStringList Questions() {
    QStringList texts;
    for (const ShownBox& box : prompt.shown) texts << box.caption + ": " + box.text;
    return texts;
  }

  SlowFloppy slow;
};

TEST_F(StopJobTest, EscapeAndOkStopASplitAndLeaveOnlyWholeVolumes) {
  StartSplit();
  WaitForBlocks(4);  // volume 1 closed, volume 2 being written
  prompt.fallback = engine::TAnswer::Ok;
  PressEscape();
  EXPECT_EQ(Questions(), QStringList{"Confirm: Stop the running split?"});
  WaitForJob();
  EXPECT_EQ(Status(), "Stopped before the job completed");
  EXPECT_EQ(Form().ProgressBar->value(), 0);
  // Stopped at the next block: volume 1 (perhaps more) closed, each with its
  // record after three blocks; the one that was open is gone.
  const std::vector<std::string> left = FileNames(files.Path() / "vols");
  ASSERT_FALSE(left.empty());
  EXPECT_LT(left.size(), 14u);
  for (std::size_t v = 0; v < left.size(); ++v) {
    EXPECT_EQ(left[v], "source_#" + std::to_string(v + 1) + ".vol");
    const auto size = static_cast<std::int64_t>(fs::file_size(files.Path() / "vols" / left[v]));
    EXPECT_GT(size, 3 * kBlock) << left[v];
    EXPECT_LT(size, 4 * kBlock) << left[v];
  }
  EXPECT_EQ(prompt.shown.size(), 1u) << "no box reports the stop";
  EXPECT_TRUE(window->isVisible());
}

TEST_F(StopJobTest, EscapeAndOkStopARestoreAndLeaveNoRestoredFile) {
  // A set of two-block volumes made at full speed first.
  {
    ui::TStartOptions options;
    options.settingsFile = home.File("Corvelle.dat");
    options.prompt = &prompt;
    ui::TMainDialog splitter(options);
    splitter.Form().ComboBoxSize->setEditText("Custom");
    program::Settings().Bytes = 3;  // two blocks a volume, the record in the third
    splitter.Form().EditIn->setText(QString::fromStdString(files.File("src/source.bin")));
    splitter.Form().EditOut->setText(QString::fromStdString(Dir("vols")));
    splitter.FileSplitClick();
    while (splitter.JobRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_EQ(FileNames(files.Path() / "vols").size(), 21u);  // and the checksum list
  }
  Boxes(Dir("vols") + "source_#1.vol", Dir("back"));
  Form().DirTreeTo->SetDirectory(Dir("back"));
  window->FileRestoreClick();
  ASSERT_TRUE(window->JobRunning());
  WaitForBlocks(3);
  prompt.fallback = engine::TAnswer::Ok;
  PressEscape();
  EXPECT_EQ(Questions(), QStringList{"Confirm: Stop the running restore?"});
  WaitForJob();
  EXPECT_EQ(Status(), "Stopped before the job completed");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(files.Path() / "back"))
    left.push_back(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.front();  // neither the file nor its temporary
  EXPECT_EQ(FileNames(files.Path() / "vols").size(), 21u);
}

TEST_F(StopJobTest, CancelLetsTheJobRunOnAndEscapeWithoutAJobHasNothingToCancel) {
  // From wherever the focus is, Escape reaches the window.
  for (QWidget* focus : std::initializer_list<QWidget*>{Form().EditIn, Form().ComboBoxSize,
                                                        Form().DirTreeFrom, Form().ListView}) {
    Form().StatusBar->clear();
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_EQ(Status(), "Nothing to cancel") << focus->objectName().toStdString();
  }
  EXPECT_TRUE(prompt.shown.empty());

  StartSplit();
  WaitForBlocks(1);
  prompt.fallback = engine::TAnswer::Cancel;
  PressEscape();
  EXPECT_EQ(Questions(), QStringList{"Confirm: Stop the running split?"});
  // Closing, answered Cancel too: the window stays open and the job goes on.
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  WaitForJob();
  EXPECT_EQ(Status(), "Finished sucessfuly");
  EXPECT_EQ(FileNames(files.Path() / "vols").size(), 15u);  // 14 volumes and their checksum list
  EXPECT_EQ(prompt.shown.size(), 2u);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(StopJobTest, TheJobWaitsWhileTheQuestionIsOpenAndGoesOnAfterCancel) {
  StartSplit();
  WaitForBlocks(2);
  int before = -1, after = -1;
  prompt.onShow = [&](const ShownBox&) {
    // The window keeps serving its events meanwhile, as a box's own loop does.
    QTest::qWait(50);
    before = Form().ProgressBar->value();
    QTest::qWait(400);  // some twenty blocks of this drive, were the job running
    after = Form().ProgressBar->value();
  };
  prompt.fallback = engine::TAnswer::Cancel;
  PressEscape();
  EXPECT_EQ(Questions(), QStringList{"Confirm: Stop the running split?"});
  EXPECT_GE(before, 2);
  EXPECT_LE(after - before, 1) << "the job moved on behind the question";
  prompt.onShow = nullptr;
  WaitForJob();
  EXPECT_EQ(Status(), "Finished sucessfuly");
  EXPECT_EQ(FileNames(files.Path() / "vols").size(), 15u);  // 14 volumes and their checksum list
}

TEST_F(StopJobTest, AQuestionAboutAJobThatHasEndedIsTakenAway) {
  // A split at full speed whose worker has done everything (its list is
  // written last) before the window has heard of its end.
  ui::TStartOptions options;
  options.settingsFile = home.File("Corvelle.dat");
  options.prompt = &prompt;
  window = std::make_unique<ui::TMainDialog>(options);
  window->show();
  StartSplit();
  // The worker waits for the window once, for the bar's range; after that,
  // nothing of it needs the window until its end.
  while (Form().ProgressBar->maximum() == 100)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  const fs::path list = files.Path() / "vols" / "source.xxh128";
  for (int round = 0; round < 6000 && !fs::exists(list); ++round)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fs::exists(list));
  ASSERT_TRUE(window->JobRunning()) << "the window has not yet heard";
  prompt.onShow = [&](const ShownBox&) {
    for (int round = 0; round < 6000 && window->JobRunning(); ++round) QTest::qWait(5);
  };
  prompt.fallback = engine::TAnswer::Ok;  // what the user would have answered
  PressEscape();
  EXPECT_EQ(prompt.withdrawn, 1);
  EXPECT_FALSE(window->JobRunning());
  // Told as the job ended, not as a stop; and nothing was stopped.
  EXPECT_EQ(Status(), "Finished sucessfuly");
  EXPECT_EQ(FileNames(files.Path() / "vols").size(), 2u);  // one volume and its list
  // No question about a job that is over.
  PressEscape();
  EXPECT_EQ(Status(), "Nothing to cancel");
  EXPECT_EQ(prompt.shown.size(), 1u);
}

TEST_F(StopJobTest, ClosingDuringAJobStopsItAndClosesOnceTheWorkerHasEnded) {
  QSignalSpy closed(window.get(), &ui::TMainDialog::Closed);
  StartSplit();
  WaitForBlocks(1);
  prompt.fallback = engine::TAnswer::Ok;
  EXPECT_FALSE(window->close());  // not yet: the worker still runs
  EXPECT_EQ(Questions(), QStringList{"Confirm: Stop the running split?"});
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(closed.count(), 0);
  WaitForJob();
  EXPECT_EQ(Status(), "Stopped before the job completed");
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(prompt.shown.size(), 1u);
}

}  // namespace
}  // namespace corvelle::test
