#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "engine/job.h"
#include "engine/volume_format.h"
#include "engine/volume_set.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/simulated_drive.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

using test::ScriptedUser;
using test::TempDir;
namespace fs = std::filesystem;

constexpr const char* kEndOfVolume =
    "Reached the end of volume. Please insert the next\n\r disk and click on OK to continue or "
    "Cancel to Stop.";
constexpr const char* kCorrupt = "The archive file is corrupt.\n\r Terminating restore.";
constexpr const char* kNoRoom =
    "There isn't enough free space on the destination drive. Please insert a new\n\rdisk and click "
    "on OK to continue or Cancel to stop.";

std::string WrongVolume(int v) {
  return "This is not the right volume in the sequence.\n\rPlease insert the disk with volume #" +
         std::to_string(v) + "\n\r and click on OK to continue or Cancel to stop.";
}

// Writes a volume by hand: data followed by a record.
void MakeVolume(const std::string& path, const std::vector<char>& data, const std::string& name,
                std::int32_t sourceSize, std::int32_t volume, std::int32_t count = 1) {
  auto bytes = data;
  const auto record =
      ComposeVolumeRecord(TMethod::SingleFile, name, sourceSize, 12345, volume, count);
  bytes.insert(bytes.end(), record->begin(), record->end());
  test::WriteFile(path, bytes);
}

// A set of `volumes` volumes of `perVolume` bytes (the last may be shorter)
// cut by hand from `source`.
std::vector<std::string> MakeSet(const std::string& stem, const std::vector<char>& source,
                                 std::size_t perVolume, const std::string& name = "data.bin") {
  std::vector<std::string> paths;
  std::size_t offset = 0;
  std::int32_t v = 1;
  do {
    const std::size_t n = std::min(perVolume, source.size() - offset);
    const std::string path = stem + std::to_string(v) + ".vol";
    MakeVolume(path,
               std::vector<char>(source.begin() + static_cast<long>(offset),
                                 source.begin() + static_cast<long>(offset + n)),
               name, static_cast<std::int32_t>(source.size()), v);
    paths.push_back(path);
    offset += n;
    ++v;
  } while (offset < source.size());
  return paths;
}

class SingleRestore : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp_.Path() / "in.dir");
    fs::create_directories(tmp_.Path() / "out");
  }
  std::string In() const { return tmp_.Dir() + "in.dir/"; }
  std::string Out() const { return tmp_.Dir() + "out/"; }
  TSplitJob Job(const std::string& picked) const {
    return test::RestoreJob(TMethod::SingleFile, picked, Out());
  }
  TempDir tmp_;
};

TEST_F(SingleRestore, RoundTripsThroughTheSplit) {
  // Sets of 1, 2 and 12 volumes, the last one ending on a block boundary or
  // with its record straddling two reads.
  struct Case {
    std::size_t size;
    std::int32_t blocks;
    std::size_t volumes;
  };
  const Case cases[] = {
      {3 * 8192, 100, 1}, {3 * 8192 + 8190, 3, 2}, {23 * 8192 + 1, 3, 12}, {0, 3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    TempDir dir;
    fs::create_directories(dir.Path() / "vols");
    fs::create_directories(dir.Path() / "back");
    const std::string source = dir.File("data.bin");
    test::WriteFile(source, test::PatternBytes(c.size, 3));
    const TSplitJob split =
        test::SplitJob(TMethod::SingleFile, source, dir.File("vols/data.vol"), "Custom", c.blocks);
    ScriptedUser splitUser;
    ASSERT_EQ(test::RunJob(split, splitUser).jobState, kJobComplete);
    ASSERT_EQ(test::FileNames(dir.Path() / "vols").size(), c.volumes);

    // Picked from the last volume: the set is found from any of its volumes.
    TSplitJob restore = Job(dir.File("vols/data_#" + std::to_string(c.volumes) + ".vol"));
    restore.DestDirectory = restore.OutputPath = dir.Dir() + "back/";
    ScriptedUser user;
    const auto outcome = test::RunJob(restore, user);
    EXPECT_EQ(outcome.resultCode, kResultNone);
    EXPECT_EQ(outcome.jobState, kJobComplete);
    EXPECT_TRUE(user.questions.empty());
    EXPECT_EQ(test::ReadFile(dir.File("back/data.bin")), test::ReadFile(source));
    EXPECT_EQ(user.progressMax,
              std::vector<std::int64_t>{std::max<std::int32_t>(c.size / 8192, 1)});
  }
}

TEST_F(SingleRestore, TenAndMoreVolumesAndDottedDirectories) {
  const auto source = test::PatternBytes(11 * 100);
  MakeSet(In() + "set.v2_#", source, 100);
  for (const char* picked : {"set.v2_#1.vol", "set.v2_#10.vol", "set.v2_#11.vol"}) {
    SCOPED_TRACE(picked);
    fs::remove(Out() + "data.bin");
    ScriptedUser user;
    EXPECT_EQ(test::RunJob(Job(In() + picked), user).jobState, kJobComplete);
    EXPECT_EQ(test::ReadFile(Out() + "data.bin"), source);
  }
}

TEST_F(SingleRestore, PickedFileWithoutExtension) {
  const auto source = test::PatternBytes(300);
  for (int v = 1; v <= 3; ++v)
    MakeVolume(In() + "README_#" + std::to_string(v),
               std::vector<char>(source.begin() + (v - 1) * 100, source.begin() + v * 100),
               "README", 300, v);
  ScriptedUser user;
  EXPECT_EQ(test::RunJob(Job(In() + "README_#2"), user).jobState, kJobComplete);
  EXPECT_EQ(test::ReadFile(Out() + "README"), source);
}

TEST_F(SingleRestore, VolumesOnSeparateDisks) {
  // Each volume on a disk of its own; the first disk is in the drive, and the
  // user first inserts a wrong disk (volume 3) when volume 2 is wanted.
  fs::create_directories(tmp_.Path() / "shelf");
  test::SimulatedDrive drive(tmp_.Path() / "in.dir", tmp_.Path() / "shelf", 1457664);
  const auto source = test::PatternBytes(250);
  for (int v = 1; v <= 3; ++v) {
    if (v > 1) drive.InsertNewDisk();
    MakeVolume(
        In() + "set_#" + std::to_string(v) + ".vol",
        std::vector<char>(source.begin() + (v - 1) * 100, source.begin() + std::min(v * 100, 250)),
        "data.bin", 250, v);
  }
  drive.InsertDisk(1);
  ScriptedUser user;
  user.fallback = TAnswer::Ok;
  std::deque<int> disks = {3, 2, 3};
  user.onAnswer = [&](const test::Question&, TAnswer) {
    drive.InsertDisk(disks.front());
    disks.pop_front();
  };
  const auto outcome = test::RunJob(Job(In() + "set_#1.vol"), user, drive);
  EXPECT_EQ(outcome.jobState, kJobComplete);
  ASSERT_EQ(user.questions.size(), 3u);
  // Each names the volume it wants.
  EXPECT_EQ(user.questions[0].text, AskingFor(kEndOfVolume, "set_#2.vol"));
  EXPECT_EQ(user.questions[1].text, AskingFor(WrongVolume(2), "set_#2.vol"));
  EXPECT_EQ(user.questions[2].text, AskingFor(kEndOfVolume, "set_#3.vol"));
  EXPECT_EQ(test::ReadFile(Out() + "data.bin"), source);
}

TEST_F(SingleRestore, PickedVolumeThreeStartsAtOne) {
  const auto source = test::PatternBytes(300);
  const auto paths = MakeSet(In() + "set_#", source, 100);
  const auto first = test::ReadFile(paths[0]);
  fs::remove(paths[0]);
  ScriptedUser user;
  user.answers = {TAnswer::Ok, TAnswer::Cancel};
  user.onAnswer = [&](const test::Question&, TAnswer a) {
    if (a == TAnswer::Ok) test::WriteFile(paths[0], first);
  };
  test::RunJob(Job(paths[2]), user);
  ASSERT_GE(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].text, AskingFor(WrongVolume(1), "set_#1.vol"));
  EXPECT_EQ(test::ReadFile(Out() + "data.bin"), source);
}

TEST_F(SingleRestore, WrongOrForeignVolumeEndsAsCorrupt) {
  const auto source = test::PatternBytes(300);
  struct Case {
    const char* what;
    std::string name;
    std::int32_t size;
    std::int32_t number;
  };
  const Case cases[] = {{"volume 2 says 3", "data.bin", 300, 3},
                        {"another set's size", "data.bin", 400, 2},
                        {"another set's name", "other.bin", 300, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Out() + "data.bin");
    MakeSet(In() + "set_#", source, 100);
    MakeVolume(In() + "set_#2.vol", std::vector<char>(source.begin() + 100, source.begin() + 200),
               c.name, c.size, c.number);
    ScriptedUser user;
    const auto outcome = test::RunJob(Job(In() + "set_#1.vol"), user);
    EXPECT_EQ(outcome.resultCode, kResultNone);
    EXPECT_EQ(outcome.jobState, kRestoreContinuing);
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].text, kCorrupt);
    EXPECT_EQ(user.questions[0].kind, TAskKind::Error);
    // An unfinished restore leaves no file that looks restored.
    EXPECT_FALSE(fs::exists(Out() + "data.bin"));
  }
}

// Five data bytes and a record of these fields, with its true length.
std::string FiveBytesAnd(const std::string& fields) {
  return "xxxxx" + fields + std::to_string(fields.size());
}

TEST_F(SingleRestore, NotASplitFile) {
  // Each is the picked volume itself; nothing is created.
  const std::pair<const char*, std::string> cases[] = {
      {"no colon at the end", "just some text\n"},
      {"shorter than five bytes", ":s:1"},
      {"length that lies", std::string(10, 'x') + ":s:1:1:5:1:a:-1:99"},
      {"name with a directory", FiveBytesAnd(":s:1:1:5:1:../a:-1:")},
      {"name that is ..", FiveBytesAnd(":s:1:1:5:1:..:-1:")},
      {"size that is no number", FiveBytesAnd(":s:1:1:5x:1:a:-1:")},
      {"volume 0", FiveBytesAnd(":s:1:1:5:0:a:-1:")},
      {"more data than the source", FiveBytesAnd(":s:1:1:4:1:a:-1:")},
      {"size past 64 bits", FiveBytesAnd(":s:1:1:9223372036854775808:1:a:-1:")},
      {"volume past 64 bits", FiveBytesAnd(":s:1:1:5:9223372036854775808:a:-1:")},
      {"negative zero", FiveBytesAnd(":s:1:1:5:-0:a:-1:")},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    test::WriteFile(In() + "set_#1.vol", bytes);
    ScriptedUser user;
    EXPECT_EQ(test::RunJob(Job(In() + "set_#1.vol"), user).resultCode, kResultNotSplitFile);
    EXPECT_TRUE(user.questions.empty());
    EXPECT_TRUE(test::FileNames(Out()).empty());
  }
}

TEST_F(SingleRestore, TheLargestSizeIsReadInFull) {
  // No disk holds 2^63 - 1 bytes: the record is accepted and the free-space
  // question follows, which a Cancel answers before anything is created.
  test::WriteFile(In() + "set_#1.vol", FiveBytesAnd(":s:1:1:9223372036854775807:1:a:-1:"));
  ScriptedUser user;
  EXPECT_EQ(test::RunJob(Job(In() + "set_#1.vol"), user).resultCode, kResultNone);
  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].text, kNoRoom);
  EXPECT_TRUE(test::FileNames(Out()).empty());
}

TEST_F(SingleRestore, SecureModeLeavesAnExistingFileAlone) {
  MakeSet(In() + "set_#", test::PatternBytes(300), 100);
  test::WriteFile(Out() + "data.bin", std::string("mine"));
  ScriptedUser user;
  EXPECT_EQ(test::RunJob(Job(In() + "set_#1.vol"), user).resultCode, kResultRestoreExists);
  EXPECT_EQ(test::ReadText(Out() + "data.bin"), "mine");

  TSplitJob overwrite = Job(In() + "set_#1.vol");
  overwrite.SecureMode = false;
  ScriptedUser again;
  EXPECT_EQ(test::RunJob(overwrite, again).jobState, kJobComplete);
  EXPECT_EQ(test::ReadFile(Out() + "data.bin"), test::PatternBytes(300));
}

TEST_F(SingleRestore, FreeSpaceQuestion) {
  fs::create_directories(tmp_.Path() / "shelf");
  test::SimulatedDrive drive(tmp_.Path() / "out", tmp_.Path() / "shelf", 150);
  MakeSet(In() + "set_#", test::PatternBytes(200), 100);
  {
    ScriptedUser user;  // Cancel
    test::RunJob(Job(In() + "set_#1.vol"), user, drive);
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].text, kNoRoom);
    EXPECT_TRUE(test::FileNames(Out()).empty());
  }
  // The user goes on without more room; the full disk then fails a write,
  // which is a failure, never a finished restore.
  ScriptedUser user;
  user.answers = {TAnswer::Ok};
  const auto outcome = test::RunJob(Job(In() + "set_#1.vol"), user, drive);
  EXPECT_EQ(outcome.resultCode, kResultRestoreFailed);
  ASSERT_EQ(user.questions.size(), 2u);
  EXPECT_EQ(user.questions[0].text, kNoRoom);
  EXPECT_EQ(user.questions[1].kind, TAskKind::Error);
  EXPECT_NE(user.questions[1].text.find("cannot be written: No space left on device."),
            std::string::npos);
}

TEST_F(SingleRestore, DestinationMustExistAndNeverBeAVolume) {
  const auto paths = MakeSet(In() + "set_#", test::PatternBytes(200), 100, "set_#2.vol");
  {
    TSplitJob job = Job(paths[0]);
    job.DestDirectory = tmp_.Dir() + "nowhere/";
    ScriptedUser user;
    EXPECT_EQ(test::RunJob(job, user).resultCode, kResultRestoreFailed);
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_NE(user.questions[0].text.find("does not exist"), std::string::npos);
  }
  // Restoring into the volumes' own directory would replace volume 2 by the
  // output before reading it.
  TSplitJob job = Job(paths[0]);
  job.DestDirectory = In();
  job.SecureMode = false;
  ScriptedUser user;
  EXPECT_EQ(test::RunJob(job, user).resultCode, kResultRestoreFailed);
  EXPECT_TRUE(fs::exists(paths[1]));
  EXPECT_EQ(
      fs::file_size(paths[1]),
      100u + ComposeVolumeRecord(TMethod::SingleFile, "set_#2.vol", 200, 12345, 2, 1)->size());
}

TEST_F(SingleRestore, LaterVolumeThatIsTheRestoredFileIsRefused) {
  // The source was named like volume 2, which is still on another disk: the
  // output would take that name beside volume 1, and the real volume 2 could
  // never be restored from there. Refused before anything is written.
  fs::create_directories(tmp_.Path() / "shelf");
  const auto paths = MakeSet(In() + "set_#", test::PatternBytes(200), 100, "set_#2.vol");
  fs::rename(paths[1], tmp_.File("shelf/set_#2.vol"));
  TSplitJob job = Job(paths[0]);
  job.DestDirectory = In();
  job.SecureMode = false;
  ScriptedUser user;
  EXPECT_EQ(test::RunJob(job, user).resultCode, kResultRestoreFailed);
  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].kind, TAskKind::Error);
  EXPECT_NE(user.questions[0].text.find("would overwrite a volume of the set"), std::string::npos);
  EXPECT_EQ(test::FileNames(In()), std::vector<std::string>{"set_#1.vol"});
}

TEST_F(SingleRestore, VolumeThatCannotBeOpenedIsUnhandled) {
  // A pipe named like volume 2 exists but is no file to read; opening it must
  // neither hang nor be taken for a volume.
  MakeSet(In() + "set_#", test::PatternBytes(200), 100);
  fs::remove(In() + "set_#2.vol");
  ASSERT_EQ(::mkfifo((In() + "set_#2.vol").c_str(), 0600), 0);
  ScriptedUser user;
  EXPECT_EQ(test::RunJob(Job(In() + "set_#1.vol"), user).resultCode, kResultRestoreFailed);
  EXPECT_TRUE(user.questions.empty());
}

TEST_F(SingleRestore, ReadFailurePartWayEndsWithTheBadSectorsMessage) {
  // Two volumes of two blocks; a bad sector in volume 1's second block. The
  // restore tells the user and stops there, with no result code.
  fs::create_directories(tmp_.Path() / "shelf");
  const auto source = test::PatternBytes(4 * 8192, 5);
  MakeSet(In() + "set_#", source, 2 * 8192);
  test::SimulatedDrive drive(tmp_.Path() / "in.dir", tmp_.Path() / "shelf", 100000000);
  // The picked volume's record is read twice (to find the set, then to
  // restore it) before the copy begins.
  const auto recordReads =
      2 *
      static_cast<std::int64_t>(
          5 + ComposeVolumeRecord(TMethod::SingleFile, "data.bin", 4 * 8192, 12345, 1, 1)->size());
  drive.FailReadsAfter(recordReads + 8192 + 100);
  ScriptedUser user;
  user.fallback = TAnswer::Ok;
  const auto outcome = test::RunJob(Job(In() + "set_#1.vol"), user, drive);
  EXPECT_EQ(outcome.resultCode, kResultNone);
  EXPECT_EQ(outcome.jobState, kRestoreContinuing);
  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].text,
            "Encountered problems reading input.\n\rThe disk probably contains bad "
            "sectors.\n\rTerminating "
            "restore.");
  EXPECT_EQ(user.questions[0].kind, TAskKind::Error);
  EXPECT_FALSE(fs::exists(Out() + "data.bin"));
}

}  // namespace
}  // namespace corvelle::engine
