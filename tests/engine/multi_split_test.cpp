#include <gtest/gtest.h>

#include <filesystem>

#include "engine/job.h"
#include "engine/volume_format.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/simulated_drive.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

using test::ScriptedUser;
using test::SimulatedDrive;
using test::TempDir;
namespace fs = std::filesystem;

constexpr std::size_t kBlock = 8192;

// A source directory on the real system and a simulated destination drive.
class MultiSplit : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp_.Path() / "drive");
    fs::create_directories(tmp_.Path() / "shelf");
  }
  std::string Drive() const { return (tmp_.Path() / "drive").string() + "/"; }
  std::string Source(std::size_t size) {
    const std::string path = tmp_.File("src.bin");
    test::WriteFile(path, test::PatternBytes(size, 3));
    return path;
  }
  TSplitJob Job(const std::string& source, const char* size, std::int32_t blocks = 0) {
    return test::MultiSplitJob(source, Drive() + "set.vol", size, blocks);
  }
  // The data of every volume on every disk of the drive, in disk order.
  std::vector<char> JoinDisks(SimulatedDrive& drive) {
    std::vector<char> joined;
    for (int disk = 1; disk <= drive.DiskCount(); ++disk) {
      drive.InsertDisk(disk);
      for (const auto& name : drive.FilesOnDisk(disk)) {
        const auto volume = test::ReadMultiVolume(Drive() + name);
        joined.insert(joined.end(), volume.data.begin(), volume.data.end());
      }
    }
    return joined;
  }
  TempDir tmp_;
};

TEST_F(MultiSplit, VolumeBoundariesAndRecords) {
  // Each row: source size, preset, custom blocks, selected count, the data
  // size of each volume, and the progress steps (one per block read).
  struct Case {
    std::size_t size;
    const char* preset;
    std::int32_t blocks;
    std::int32_t selected;
    std::vector<std::size_t> volumes;
    int steps;
  };
  const Case cases[] = {
      // Custom 4: VS is three blocks, and the fourth block that passes it stays.
      {10 * kBlock, "Custom", 4, 0, {4 * kBlock, 4 * kBlock, 2 * kBlock}, 11},
      // Custom 5 and exactly ten blocks: a third volume holds only its record.
      {10 * kBlock, "Custom", 5, 3, {5 * kBlock, 5 * kBlock, 0}, 11},
      // Nine blocks and 100 bytes: the second volume is the last.
      {9 * kBlock + 100, "Custom", 5, 0, {5 * kBlock, 4 * kBlock + 100}, 10},
      // The last, short block passes VS: that volume is full and the last.
      {3 * kBlock + 100, "Custom", 4, 0, {3 * kBlock + 100}, 4},
      // Under one block: one volume.
      {100, "Automatic", 0, 0, {100}, 1},
      {0, "Automatic", 0, 0, {0}, 1},
      // A count of 1 or 0 (VS 0 or less): one block in every volume, and the split ends.
      {3 * kBlock, "Custom", 1, 0, {kBlock, kBlock, kBlock, 0}, 4},
      {2 * kBlock + 100, "Custom", 0, 0, {kBlock, kBlock, 100}, 3},
      {2 * kBlock, "Custom", -7, 0, {kBlock, kBlock, 0}, 3},
      // Custom 2: VS is one block, so a full volume holds two.
      {3 * kBlock, "Custom", 2, 0, {2 * kBlock, kBlock}, 4},
      // 720 KB: 89 blocks per full volume.
      {100 * kBlock, "720 KB", 0, 0, {89 * kBlock, 11 * kBlock}, 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + c.preset + " " + std::to_string(c.blocks));
    TempDir dir;
    const std::string source = dir.File("src.bin");
    test::WriteFile(source, test::PatternBytes(c.size, 7));
    TSplitJob job = test::MultiSplitJob(source, dir.File("set.vol"), c.preset, c.blocks);
    job.SelectedCount = c.selected;
    ScriptedUser user;
    const auto outcome = test::RunJob(job, user);
    EXPECT_EQ(outcome.resultCode, kResultNone);
    EXPECT_EQ(outcome.jobState, kJobComplete);
    EXPECT_TRUE(user.questions.empty());
    EXPECT_EQ(user.progressMax,
              std::vector<std::int64_t>{std::max<std::int32_t>(c.size / kBlock, 1)});
    EXPECT_EQ(user.steps, c.steps);

    std::vector<std::string> names;
    std::vector<char> joined;
    std::size_t offset = 0;
    for (std::size_t v = 1; v <= c.volumes.size(); ++v) {
      names.push_back("set" + std::to_string(v) + ".vol");
      const auto volume = test::ReadMultiVolume(dir.File(names.back()));
      EXPECT_EQ(volume.data.size(), c.volumes[v - 1]) << names.back();
      // The record: type "m", no volume count, where the data begins.
      const TVolumeRecord& r = volume.record;
      EXPECT_EQ(r.fields.size(), 7u) << r.text;
      EXPECT_EQ(r.Field(1), "m");
      EXPECT_EQ(r.Field(2), std::to_string(c.selected));
      EXPECT_EQ(r.Field(3), std::to_string(offset));
      offset += volume.data.size();
      EXPECT_EQ(r.Field(4), std::to_string(c.size));
      EXPECT_EQ(r.Field(5), std::to_string(v));
      EXPECT_EQ(r.Field(6), "src.bin");
      joined.insert(joined.end(), volume.data.begin(), volume.data.end());
    }
    names.push_back("src.bin");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(test::FileNames(dir.Path()), names);
    EXPECT_EQ(joined, test::ReadFile(source));
  }
}

TEST_F(MultiSplit, FailedWriteOnAFloppyMovesItsBlockToTheNextDisk) {
  // A 1.4 MB volume holds 178 blocks, one more than the floppy takes.
  SimulatedDrive drive(tmp_.Path() / "drive", tmp_.Path() / "shelf", 1457664);
  const auto source = Source(200 * kBlock);
  ScriptedUser user;
  user.fallback = TAnswer::Ok;
  user.onAnswer = [&](const test::Question&, TAnswer) { drive.InsertNewDisk(); };
  const auto outcome = test::RunJob(Job(source, "1.4 MB"), user, drive);
  EXPECT_EQ(outcome.jobState, kJobComplete);
  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].text, test::kMultiEndOfVolume);
  EXPECT_EQ(user.questions[0].kind, TAskKind::Confirmation);
  EXPECT_EQ(drive.Pauses(), 0) << "no pause between blocks";
  EXPECT_EQ(drive.FilesOnDisk(2), std::vector<std::string>{"set2.vol"});
  drive.InsertDisk(1);
  EXPECT_EQ(test::ReadMultiVolume(Drive() + "set1.vol").data.size(), 177 * kBlock)
      << "the partly written 178th block is cut back";
  EXPECT_EQ(JoinDisks(drive), test::ReadFile(source));
  // One step per block stored, and one for the read that finds the end: the
  // block the first disk did not take counts once, on the second.
  EXPECT_EQ(user.steps, 200 + 1);
}

TEST_F(MultiSplit, CancelAfterAFailedWriteKeepsTheClosedVolume) {
  SimulatedDrive drive(tmp_.Path() / "drive", tmp_.Path() / "shelf", 1457664);
  ScriptedUser user;
  const auto outcome = test::RunJob(Job(Source(200 * kBlock), "1.4 MB"), user, drive);
  EXPECT_EQ(outcome.resultCode, kResultNone);
  EXPECT_EQ(outcome.jobState, kSplitContinuing);
  EXPECT_EQ(test::FileNames(tmp_.Path() / "drive"), std::vector<std::string>{"set1.vol"});
  EXPECT_EQ(test::ReadMultiVolume(Drive() + "set1.vol").record.Field(5), "1");
}

TEST_F(MultiSplit, RecordThatDoesNotFitMovesBlocksOn) {
  // Each disk takes two blocks and 20 bytes. With Custom 2 the second block
  // fills a volume, but its record has no room, so that block moves on.
  SimulatedDrive drive(tmp_.Path() / "drive", tmp_.Path() / "shelf", 2 * kBlock + 20);
  const auto source = Source(3 * kBlock);
  ScriptedUser user;
  user.fallback = TAnswer::Ok;
  user.onAnswer = [&](const test::Question&, TAnswer) { drive.InsertNewDisk(); };
  const auto outcome = test::RunJob(Job(source, "Custom", 2), user, drive);
  EXPECT_EQ(outcome.jobState, kJobComplete);
  EXPECT_EQ(user.questions.size(), 2u);
  ASSERT_EQ(drive.DiskCount(), 3);
  for (int disk = 1; disk <= 3; ++disk) {
    drive.InsertDisk(disk);
    ASSERT_EQ(drive.FilesOnDisk(disk),
              std::vector<std::string>{"set" + std::to_string(disk) + ".vol"});
    EXPECT_EQ(test::ReadMultiVolume(Drive() + drive.FilesOnDisk(disk)[0]).data.size(), kBlock);
  }
  EXPECT_EQ(JoinDisks(drive), test::ReadFile(source));
}

TEST_F(MultiSplit, DiskWithRoomForTheRecordAloneGetsNoEmptyVolume) {
  // The disk takes the volume's data but not the record after it: the data is
  // cut back, and a volume of a record alone would hold nothing of the
  // source, so none is left and the number is kept for the next disk.
  struct Case {
    const char* what;
    std::size_t source;
    std::int32_t capacity;
  };
  const Case cases[] = {
      {"a failed write after one block", 3 * kBlock, static_cast<std::int32_t>(kBlock) + 20},
      {"the source's short last block", 100, 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directories(dir.Path() / "drive");
    fs::create_directories(dir.Path() / "shelf");
    SimulatedDrive drive(dir.Path() / "drive", dir.Path() / "shelf", c.capacity);
    const std::string source = dir.File("src.bin");
    test::WriteFile(source, test::PatternBytes(c.source, 3));
    ScriptedUser user;
    user.answers = {TAnswer::Ok};
    user.onAnswer = [&](const test::Question&, TAnswer a) {
      if (a == TAnswer::Ok) drive.InsertNewDisk();
    };
    const auto outcome = test::RunJob(
        test::MultiSplitJob(source, dir.File("drive/set.vol"), "Custom", 2), user, drive);
    EXPECT_EQ(outcome.resultCode, kResultNone);
    ASSERT_EQ(user.questions.size(), 2u);
    EXPECT_TRUE(drive.FilesOnDisk(1).empty());
    EXPECT_TRUE(drive.FilesOnDisk(2).empty());
  }
}

TEST_F(MultiSplit, VolumeThatCannotBeCreatedKeepsItsNumber) {
  const auto source = Source(100);
  TSplitJob job = Job(source, "Automatic");
  job.OutputPath = Drive() + "missing/set.vol";
  ScriptedUser user;
  user.answers = {TAnswer::Ok};
  user.onAnswer = [&](const test::Question&, TAnswer) {
    fs::create_directories(Drive() + "missing");
  };
  const auto outcome = test::RunJob(job, user);
  EXPECT_EQ(outcome.jobState, kJobComplete);
  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].text, test::kMultiEndOfVolume);
  EXPECT_EQ(test::FileNames(Drive() + "missing"), std::vector<std::string>{"set1.vol"});
}

TEST_F(MultiSplit, SecureModeStopsAtAnExistingVolume) {
  test::WriteFile(Drive() + "set2.vol", std::string("keep"));
  ScriptedUser user;
  const auto outcome = test::RunJob(Job(Source(6 * kBlock), "Custom", 3), user);
  EXPECT_EQ(outcome.resultCode, kResultSplitExists);
  EXPECT_EQ(outcome.jobState, kSplitContinuing);
  EXPECT_EQ(test::ReadText(Drive() + "set2.vol"), "keep");
  EXPECT_TRUE(fs::exists(Drive() + "set1.vol"));

  TSplitJob job = Job(Source(6 * kBlock), "Custom", 3);
  job.SecureMode = false;
  ScriptedUser again;
  EXPECT_EQ(test::RunJob(job, again).jobState, kJobComplete);
  EXPECT_EQ(test::ReadMultiVolume(Drive() + "set2.vol").record.Field(5), "2");
}

TEST_F(MultiSplit, LongNamesAreShortenedToFitEveryRecord) {
  // Twelve volumes: the record budget must leave room for two-digit numbers.
  const std::string name = std::string(50, 'n') + ".dat";
  const std::string source = tmp_.File(name);
  test::WriteFile(source, test::PatternBytes(11 * kBlock + 5));
  ScriptedUser user;
  user.answers = {TAnswer::Ok};
  TSplitJob job = Job(source, "Custom", 1);
  job.SelectedCount = 1234;
  EXPECT_EQ(test::RunJob(job, user).jobState, kJobComplete);
  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].kind, TAskKind::Confirmation);
  std::string shortened;
  for (int v = 1; v <= 12; ++v) {
    const auto volume = test::ReadMultiVolume(Drive() + "set" + std::to_string(v) + ".vol");
    EXPECT_LE(volume.record.text.size(), 64u);
    if (v == 1) shortened = volume.record.Field(6);
    EXPECT_EQ(volume.record.Field(6), shortened) << "one name for the whole set";
  }
  EXPECT_TRUE(shortened.ends_with(".dat")) << shortened;
}

TEST_F(MultiSplit, RefusesWhatCannotWork) {
  const auto source = Source(3 * kBlock);
  {
    SCOPED_TRACE("a size text that is no preset");
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    EXPECT_EQ(test::RunJob(Job(source, "bogus"), user).resultCode, kResultSplitFailed);
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].kind, TAskKind::Error);
    EXPECT_TRUE(test::FileNames(tmp_.Path() / "drive").empty());
  }
  {
    SCOPED_TRACE("the first volume is the source itself, through a link");
    fs::create_hard_link(source, Drive() + "set1.vol");
    TSplitJob job = Job(source, "Automatic");
    job.SecureMode = false;
    ScriptedUser user;
    EXPECT_EQ(test::RunJob(job, user).resultCode, kResultSplitFailed);
    EXPECT_EQ(test::ReadFile(source), test::PatternBytes(3 * kBlock, 3));
  }
  {
    SCOPED_TRACE("a missing source");
    ScriptedUser user;
    EXPECT_EQ(test::RunJob(Job(tmp_.File("none"), "Automatic"), user).resultCode,
              kResultSplitFailed);
  }
}

}  // namespace
}  // namespace corvelle::engine
