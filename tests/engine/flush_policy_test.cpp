// Where a job writes its disk out: before every question that lets the user
// exchange the destination disk, whatever the device, and at the end of a
// job only on removable media. A fixed disk is otherwise left to the kernel.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "engine/job.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/simulated_drive.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

namespace fs = std::filesystem;
using test::ScriptedUser;
using test::SimulatedDrive;

constexpr std::int64_t kBlock = 8192;

class FlushPolicy : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"drive", "shelf", "src"}) fs::create_directories(tmp_.Path() / dir);
    test::WriteFile(Source(), test::PatternBytes(40 * kBlock + 9));
  }
  std::string Source() const { return tmp_.File("src/data.bin"); }
  std::string Drive() const { return tmp_.File("drive") + "/"; }
  SimulatedDrive MakeDrive(std::int64_t capacity, bool removable) {
    SimulatedDrive drive(tmp_.Path() / "drive", tmp_.Path() / "shelf", capacity);
    drive.SetRemovable(removable);
    return drive;
  }
  TSplitJob SingleSplit(std::int32_t blocks) const {
    return test::SplitJob(TMethod::SingleFile, Source(), Drive() + "data.vol", "Custom", blocks);
  }
  test::TempDir tmp_;
};

TEST_F(FlushPolicy, ADiskIsWrittenOutBeforeEachExchangeAndRemovableMediaAtTheEnd) {
  // Volumes of 15 blocks on disks that hold one: the disk-full question
  // comes with disks 1 and 2 in the drive.
  for (const bool removable : {false, true}) {
    SCOPED_TRACE(removable ? "removable" : "fixed");
    fs::remove_all(tmp_.Path() / "drive");
    fs::remove_all(tmp_.Path() / "shelf");
    fs::create_directories(tmp_.Path() / "drive");
    fs::create_directories(tmp_.Path() / "shelf");
    SimulatedDrive drive = MakeDrive(16 * kBlock, removable);
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    std::vector<std::size_t> flushesAtQuestions;
    user.onAnswer = [&](const test::Question&, TAnswer) {
      flushesAtQuestions.push_back(drive.DrivesFlushed().size());
      drive.InsertNewDisk();
    };
    const auto outcome = test::RunJob(SingleSplit(16), user, drive);
    ASSERT_EQ(outcome.jobState, kJobComplete);
    ASSERT_EQ(user.questions.size(), 2u);
    EXPECT_EQ(flushesAtQuestions, (std::vector<std::size_t>{1, 2}))
        << "written out before each question";
    EXPECT_EQ(drive.DrivesFlushed(),
              removable ? (std::vector<int>{1, 2, 3}) : (std::vector<int>{1, 2}));
    EXPECT_EQ(drive.FilesFlushed(), 0) << "no volume is flushed on its own";
  }
}

TEST_F(FlushPolicy, WithoutAQuestionOnlyRemovableMediaAreWrittenOut) {
  // Five volumes in one directory, then the set restored onto the same drive.
  for (const bool removable : {false, true}) {
    SCOPED_TRACE(removable ? "removable" : "fixed");
    fs::remove_all(tmp_.Path() / "drive");
    fs::create_directories(tmp_.Path() / "drive/back");
    SimulatedDrive drive = MakeDrive(1 << 30, removable);
    ScriptedUser splitter;
    ASSERT_EQ(test::RunJob(test::MultiSplitJob(Source(), Drive() + "data.vol", "Custom", 9),
                           splitter, drive)
                  .jobState,
              kJobComplete);
    EXPECT_TRUE(splitter.questions.empty());
    EXPECT_EQ(drive.DrivesFlushed().size(), removable ? 1u : 0u);
    EXPECT_EQ(drive.FilesFlushed(), 0);

    ScriptedUser restorer;
    restorer.fallback = TAnswer::Ok;
    ASSERT_EQ(test::RunJob(test::MultiRestoreJob(Drive() + "data1.vol", Drive() + "back/"),
                           restorer, drive)
                  .jobState,
              kJobComplete);
    EXPECT_EQ(test::ReadFile(Drive() + "back/data.bin"), test::ReadFile(Source()));
    // The restored file and then its name.
    EXPECT_EQ(drive.FilesFlushed(), removable ? 1 : 0);
    EXPECT_EQ(drive.DrivesFlushed().size(), removable ? 2u : 0u);
  }
}

TEST_F(FlushPolicy, AFailedWriteOutIsAFailureNeverASuccess) {
  // Before a question the job stops; at the end of a job on removable media
  // the completed job fails. Nothing is reported finished.
  struct Case {
    const char* what;
    bool removable;
    std::int64_t capacity;
  };
  const Case cases[] = {{"before a disk change", false, 16 * kBlock},
                        {"at the end on removable media", true, 1 << 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(tmp_.Path() / "drive");
    fs::create_directories(tmp_.Path() / "drive");
    SimulatedDrive drive = MakeDrive(c.capacity, c.removable);
    drive.FailFlushesWith(EIO);
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    user.onAnswer = [&](const test::Question&, TAnswer) { drive.InsertNewDisk(); };
    const auto outcome = test::RunJob(SingleSplit(16), user, drive);
    EXPECT_EQ(outcome.resultCode, kResultSplitFailed);
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].kind, TAskKind::Error);
    EXPECT_EQ(user.questions[0].text,
              "The destination disk did not store every volume written to it: " +
                  platform::SystemErrorText(EIO) + ".\n\rSplit canceled.");
  }
}

}  // namespace
}  // namespace corvelle::engine
