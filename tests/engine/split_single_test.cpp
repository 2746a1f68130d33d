/*
 * Splits sources of chosen sizes in single-file mode onto a simulated drive and checks the volumes
 * left there, the questions asked, the result code and the job state. The usual path is a drive of
 * set capacity, a source of patterned bytes, a job, and a scripted user whose answers may also
 * change the drive. Volumes are then read back and their closing record is cut off; where several
 * are expected, the data are mostly joined in volume order and compared with the source. Sizes are
 * reckoned in blocks of 8192 bytes.
 */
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

// The tests expect this one text in three situations: a disk with no more room, a volume that
// cannot be created, and too little free space at the start. It is compared whole, so the line
// feed before the carriage return counts too.
constexpr const char* kDiskFull =
    "The destination disk is full, please exchange it and\n\r click on OK to continue or Cancel "
    "to stop the split.";

// A source directory on the real system and a simulated destination drive.
class SingleSplit : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp_.Path() / "drive");
    fs::create_directories(tmp_.Path() / "shelf");
    fs::create_directories(tmp_.Path() / "src");
  }
  std::string Drive() const { return (tmp_.Path() / "drive").string() + "/"; }
  std::string Source(std::size_t size, const std::string& name = "report.doc") {
    const std::string path = (tmp_.Path() / "src" / name).string();
    test::WriteFile(path, test::PatternBytes(size));
    return path;
  }
  TSplitJob Job(const std::string& source, const char* size, std::int32_t blocks = 0) {
    return test::SplitJob(TMethod::SingleFile, source, Drive() + "report.vol", size, blocks);
  }
  // Data part of a volume file and its record.
  static std::pair<std::vector<char>, std::string> Split(const std::vector<char>& bytes) {
    // The record closes the volume, and its last two characters give its length without
    // themselves. In :s:1:2:41060:1:report.doc:1483695196:37 the 37 counts everything up to the
    // final colon, so 39 bytes are cut off. The input must end in such a record, as stoul throws
    // on characters that are no number.
    const std::string tail(bytes.end() - 2, bytes.end());
    const std::size_t total = std::stoul(tail) + 2;
    return {std::vector<char>(bytes.begin(), bytes.end() - static_cast<long>(total)),
            std::string(bytes.end() - static_cast<long>(total), bytes.end())};
  }
  TempDir tmp_;
};

TEST_F(SingleSplit, ThreeBlocksIntoOneVolume) {
  SimulatedDrive drive(tmp_.Path() / "drive", tmp_.Path() / "shelf", 100000000);
  const auto source = Source(3 * 8192);
  ScriptedUser user;
  const auto outcome = test::RunJob(Job(source, "Automatic"), user, drive);
  EXPECT_EQ(outcome.resultCode, kResultNone);
  EXPECT_EQ(outcome.jobState, kJobComplete);
  // Three blocks and one more step for the read that finds the end, so the steps run one past the
  // maximum of 3.
  EXPECT_EQ(user.steps, 4);
  EXPECT_EQ(user.progressMax, std::vector<std::int64_t>{3});
  EXPECT_TRUE(user.questions.empty());
  EXPECT_EQ(drive.Pauses(), 0) << "no pause on a large drive";
  EXPECT_EQ(test::FileNames(tmp_.Path() / "drive"), std::vector<std::string>{"report_#1.vol"});
  const auto [data, record] = Split(test::ReadFile(Drive() + "report_#1.vol"));
  EXPECT_EQ(data, test::ReadFile(source));
  EXPECT_TRUE(record.starts_with(":s:1:1:24576:1:report.doc:")) << record;
}

TEST_F(SingleSplit, VolumeBoundaries) {
  // Each row: source size, preset, custom blocks, the data sizes of the volumes.
  struct Case {
    std::size_t size;
    const char* preset;
    std::int32_t blocks;
    std::vector<std::size_t> volumes;
    // The count written into the record is planned from the size and is not the number of files.
    // With VS = 24576, 40960 bytes give 1.67, rounded up to 2, yet three volumes come out, since a
    // full one takes two blocks.
    std::string volumeCount;
  };
  // A volume takes another block only while its data stay below VS. For Custom 3, 16384 + 8192 =
  // 24576 is not below it, so two blocks fill a volume, but 16384 + 100 = 16484 is.
  const Case cases[] = {
      // Custom 3: VS = 24576, two blocks per full volume.
      {5 * 8192, "Custom", 3, {16384, 16384, 8192}, "2"},
      // A short last block joins the volume while the data stays below VS...
      {4 * 8192 + 100, "Custom", 3, {16384, 16484}, "2"},
      // ...and when it does not fit it becomes one more volume on its own.
      {176 * 8192 + 8000, "1.4 MB", 0, {176 * 8192, 8000}, "2"},
      // Exactly two VS: field 3 holds the quotient.
      {2 * 24576, "Custom", 3, {16384, 16384, 16384}, "2"},
      // 1.4 MB on a hard disk: 176 blocks per volume, no question.
      {400 * 8192, "1.4 MB", 0, {176 * 8192, 176 * 8192, 48 * 8192}, "3"},
      // An empty source: one volume with its record alone, count 0.
      {0, "Automatic", 0, {0}, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + c.preset);
    TempDir dir;
    fs::create_directories(dir.Path() / "d");
    fs::create_directories(dir.Path() / "s");
    SimulatedDrive drive(dir.Path() / "d", dir.Path() / "s", 100000000);
    const std::string source = dir.File("src.bin");
    test::WriteFile(source, test::PatternBytes(c.size, 7));
    TSplitJob job = Job(source, c.preset, c.blocks);
    // Job() aims at the fixture's drive, and each row has a drive of its own, so the path is
    // replaced.
    job.OutputPath = dir.File("d/set.vol");
    ScriptedUser user;
    const auto outcome = test::RunJob(job, user, drive);
    EXPECT_EQ(outcome.jobState, kJobComplete);
    EXPECT_TRUE(user.questions.empty());
    std::vector<char> joined;
    ASSERT_EQ(test::FileNames(dir.Path() / "d").size(), c.volumes.size());
    for (std::size_t v = 0; v < c.volumes.size(); ++v) {
      const auto [data, record] =
          Split(test::ReadFile(dir.File("d/set_#" + std::to_string(v + 1) + ".vol")));
      EXPECT_EQ(data.size(), c.volumes[v]) << "volume " << v + 1;
      EXPECT_TRUE(record.starts_with(":s:1:" + c.volumeCount + ":" + std::to_string(c.size) + ":" +
                                     std::to_string(v + 1) + ":src.bin:"))
          << record;
      joined.insert(joined.end(), data.begin(), data.end());
    }
    EXPECT_EQ(joined, test::ReadFile(source));
  }
}

TEST_F(SingleSplit, FloppiesPauseAndAskForEachDisk) {
  SimulatedDrive drive(tmp_.Path() / "drive", tmp_.Path() / "shelf", 1457664);
  const auto source = Source(200 * 8192);
  ScriptedUser user;
  user.fallback = TAnswer::Ok;
  // The disk is changed while the question is being answered, so the split finds an empty one when
  // it goes on; without this it would meet the full disk again.
  user.onAnswer = [&](const test::Question&, TAnswer a) {
    if (a == TAnswer::Ok) drive.InsertNewDisk();
  };
  const auto outcome = test::RunJob(Job(source, "1.4 MB"), user, drive);
  EXPECT_EQ(outcome.jobState, kJobComplete);
  // 176 blocks fill the first disk; the question comes before volume 2.
  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].text, kDiskFull);
  EXPECT_EQ(user.questions[0].kind, TAskKind::Confirmation);
  EXPECT_EQ(drive.FilesOnDisk(1), std::vector<std::string>{"report_#1.vol"});
  EXPECT_EQ(drive.FilesOnDisk(2), std::vector<std::string>{"report_#2.vol"});
  EXPECT_EQ(drive.Pauses(), user.steps) << "a pause after every block read";
  EXPECT_EQ(drive.PausedMilliseconds(), 250 * user.steps);
  // Each volume takes one step more than the blocks it keeps: 176 + 1 on the first disk and 24 + 1
  // on the second. At 250 ms a step, the 202 pauses add up to 50500 ms.
  EXPECT_EQ(user.steps, 177 + 25);
}

TEST_F(SingleSplit, FailedWriteMovesTheBlockToTheNextDisk) {
  // Automatic on a small disk: VS is the capacity less one block, but the
  // disk already holds a file, so a write fails part way.
  SimulatedDrive drive(tmp_.Path() / "drive", tmp_.Path() / "shelf", 10 * 8192);
  test::WriteFile(Drive() + "other.txt", std::string(8192 + 1000, 'x'));
  // The five odd bytes mark the end of the source: only the last volume's data may leave a
  // remainder of 5 when divided by the block size.
  const auto source = Source(12 * 8192 + 5);
  ScriptedUser user;
  user.fallback = TAnswer::Ok;
  user.onAnswer = [&](const test::Question&, TAnswer) { drive.InsertNewDisk(); };
  const auto outcome = test::RunJob(Job(source, "Automatic"), user, drive);
  EXPECT_EQ(outcome.jobState, kJobComplete);
  std::vector<char> joined;
  for (int disk = 1; disk <= drive.DiskCount(); ++disk) {
    // Volumes are read through the drive's path, so a disk has to be put back in before its files
    // can be opened.
    drive.InsertDisk(disk);
    for (const auto& name : drive.FilesOnDisk(disk)) {
      if (name == "other.txt") continue;
      const auto [data, record] = Split(test::ReadFile(Drive() + name));
      EXPECT_EQ(data.size() % 8192,
                name == "report_#" + std::to_string(drive.DiskCount()) + ".vol" ? 5u : 0u)
          << name << ": a volume ends on its last complete block";
      joined.insert(joined.end(), data.begin(), data.end());
    }
  }
  EXPECT_EQ(joined, test::ReadFile(source));
  EXPECT_EQ(drive.FilesOnDisk(1), (std::vector<std::string>{"other.txt", "report_#1.vol"}));
}

TEST_F(SingleSplit, RecordThatDoesNotFitCutsBackABlock) {
  // Each disk holds two blocks and 20 bytes: the third block fails part way,
  // and after cutting back to two blocks the record still has no room, so a
  // second block moves to the next disk as well.
  SimulatedDrive drive(tmp_.Path() / "drive", tmp_.Path() / "shelf", 2 * 8192 + 20);
  // The record takes 39 bytes here. After two blocks, 16384 + 39 = 16423 bytes pass the 16404 of
  // the disk, while 8192 + 39 = 8231 fit, so three blocks need three disks.
  const auto source = Source(3 * 8192);
  ScriptedUser user;
  user.fallback = TAnswer::Ok;
  user.onAnswer = [&](const test::Question&, TAnswer) { drive.InsertNewDisk(); };
  const auto outcome = test::RunJob(Job(source, "Custom", 10), user, drive);
  EXPECT_EQ(outcome.jobState, kJobComplete);
  std::vector<char> joined;
  for (int disk = 1; disk <= drive.DiskCount(); ++disk) {
    drive.InsertDisk(disk);
    const auto names = drive.FilesOnDisk(disk);
    ASSERT_EQ(names, std::vector<std::string>{"report_#" + std::to_string(disk) + ".vol"});
    const auto [data, record] = Split(test::ReadFile(Drive() + names[0]));
    EXPECT_EQ(data.size(), 8192u) << names[0];
    // The count stays at the planned 1, as 24576 bytes fit a volume of ten blocks, although three
    // volumes are made.
    EXPECT_TRUE(record.starts_with(":s:1:1:24576:" + std::to_string(disk) + ":")) << record;
    joined.insert(joined.end(), data.begin(), data.end());
  }
  EXPECT_EQ(drive.DiskCount(), 3);
  EXPECT_EQ(joined, test::ReadFile(source));
}

TEST_F(SingleSplit, DiskThatTakesNothingShowsNoProgress) {
  // Room is reported but every write fails: each pass asks again without a
  // progress step in between, and no empty volume is left behind.
  SimulatedDrive drive(tmp_.Path() / "drive", tmp_.Path() / "shelf", 100000000);
  drive.FailWritesAfter(0);
  ScriptedUser user;
  // Two answers are scripted; the third question falls to the default, Cancel, which ends the
  // asking and is not reported as an error.
  user.answers = {TAnswer::Ok, TAnswer::Ok};
  const auto outcome = test::RunJob(Job(Source(3 * 8192), "Automatic"), user, drive);
  EXPECT_EQ(outcome.resultCode, kResultNone);
  EXPECT_EQ(user.log, (std::vector<std::string>{"max:3", "ask", "ask", "ask"}));
  EXPECT_TRUE(test::FileNames(tmp_.Path() / "drive").empty());
}

TEST_F(SingleSplit, VolumeThatCannotBeCreatedKeepsItsNumber) {
  SimulatedDrive drive(tmp_.Path() / "drive", tmp_.Path() / "shelf", 100000000);
  const auto source = Source(100);
  TSplitJob job = Job(source, "Automatic");
  job.OutputPath = Drive() + "missing/report.vol";
  ScriptedUser user;
  user.answers = {TAnswer::Ok};
  // The answer creates the directory, so the second attempt succeeds. It must again be volume 1: a
  // failed creation uses up no number.
  user.onAnswer = [&](const test::Question&, TAnswer) {
    fs::create_directories(Drive() + "missing");
  };
  const auto outcome = test::RunJob(job, user, drive);
  EXPECT_EQ(outcome.jobState, kJobComplete);
  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].text, kDiskFull);
  EXPECT_EQ(test::FileNames(Drive() + "missing"), std::vector<std::string>{"report_#1.vol"});
}

TEST_F(SingleSplit, CancelAtTheFirstFreeSpaceQuestionCreatesNothing) {
  // 16383 is one byte less than two blocks. The user cancels by default, and the job state shows
  // that no volume was begun.
  SimulatedDrive drive(tmp_.Path() / "drive", tmp_.Path() / "shelf", 16383);
  ScriptedUser user;
  const auto outcome = test::RunJob(Job(Source(100), "Custom", 3), user, drive);
  EXPECT_EQ(outcome.resultCode, kResultNone);
  EXPECT_EQ(outcome.jobState, kSplitRequested);
  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].text, kDiskFull);
  EXPECT_TRUE(test::FileNames(tmp_.Path() / "drive").empty());
}

TEST_F(SingleSplit, SecureModeStopsAtAnExistingVolume) {
  SimulatedDrive drive(tmp_.Path() / "drive", tmp_.Path() / "shelf", 100000000);
  test::WriteFile(Drive() + "report_#2.vol", std::string("keep"));
  ScriptedUser user;
  // Volume 1 is written before volume 2 is found to exist, so the run ends part way: volume 1
  // stays, and the state is kSplitContinuing, not kSplitRequested.
  const auto outcome = test::RunJob(Job(Source(5 * 8192), "Custom", 3), user, drive);
  EXPECT_EQ(outcome.resultCode, kResultSplitExists);
  EXPECT_EQ(outcome.jobState, kSplitContinuing);
  EXPECT_EQ(test::ReadText(Drive() + "report_#2.vol"), "keep");
  EXPECT_TRUE(fs::exists(Drive() + "report_#1.vol"));

  // Overwrite mode replaces it.
  TSplitJob job = Job(Source(5 * 8192), "Custom", 3);
  // In secure mode this run would stop already at volume 1, left over from the first run.
  job.SecureMode = false;
  ScriptedUser again;
  EXPECT_EQ(test::RunJob(job, again, drive).jobState, kJobComplete);
  EXPECT_NE(test::ReadText(Drive() + "report_#2.vol"), "keep");
}

TEST_F(SingleSplit, RefusesSizesThatCannotWork) {
  struct Case {
    const char* preset;
    std::int32_t blocks;
    std::int32_t capacity;
  };
  // A volume must hold at least one block and still stay below VS, so a size of one block is too
  // small. Automatic on 16384 bytes comes to the same: the capacity less one block is 8192.
  const Case cases[] = {{"Custom", 0, 100000000},
                        {"Custom", 1, 100000000},
                        {"Custom", -4, 100000000},
                        {"Automatic", 0, 16384},
                        {"bogus", 3, 100000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.preset) + " " + std::to_string(c.blocks));
    TempDir dir;
    fs::create_directories(dir.Path() / "d");
    SimulatedDrive drive(dir.Path() / "d", dir.Path(), c.capacity);
    const std::string source = dir.File("src.bin");
    test::WriteFile(source, test::PatternBytes(3 * 8192));
    TSplitJob job = Job(source, c.preset, c.blocks);
    job.OutputPath = dir.File("d/set.vol");
    ScriptedUser user;
    // Ok is the answer that would keep a retry going, so a single question shows that the error
    // ends the job even then.
    user.fallback = TAnswer::Ok;
    const auto outcome = test::RunJob(job, user, drive);
    EXPECT_EQ(outcome.resultCode, kResultSplitFailed);
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].kind, TAskKind::Error);
    EXPECT_TRUE(test::FileNames(dir.Path() / "d").empty());
  }
}

TEST_F(SingleSplit, NeverOverwritesItsSource) {
  // The output names the source itself through a hard link.
  SimulatedDrive drive(tmp_.Path() / "drive", tmp_.Path() / "shelf", 100000000);
  const auto source = Source(100);
  // The two paths differ but name one file, so comparing path text would not reveal it.
  fs::create_hard_link(source, Drive() + "report_#1.vol");
  TSplitJob job = Job(source, "Automatic");
  // In secure mode the existing file alone would stop the split, with kResultSplitExists, and this
  // test would prove nothing about the source.
  job.SecureMode = false;
  ScriptedUser user;
  const auto outcome = test::RunJob(job, user, drive);
  EXPECT_EQ(outcome.resultCode, kResultSplitFailed);
  EXPECT_EQ(test::ReadFile(source), test::PatternBytes(100));
}

TEST_F(SingleSplit, LongOrColonNamesAreShortenedAfterAsking) {
  SimulatedDrive drive(tmp_.Path() / "drive", tmp_.Path() / "shelf", 100000000);
  const std::string name = "quarterly:report-with-a-rather-long-name-2024.tar.gz";
  const auto source = Source(10, name);
  ScriptedUser user;
  user.answers = {TAnswer::Ok};
  EXPECT_EQ(test::RunJob(Job(source, "Automatic"), user, drive).jobState, kJobComplete);
  ASSERT_EQ(user.questions.size(), 1u);
  const std::string record = Split(test::ReadFile(Drive() + "report_#1.vol")).second;
  // The colon separates the record's fields, so the one in the name becomes an underscore. The
  // stem is then cut and .gz kept: 11 characters up to the volume number, 39 for the name with its
  // colon, 11 for the age and 3 for the length make exactly 64.
  EXPECT_LE(record.size(), 64u);
  // Ten bytes reach volume 2 at the most: one digit is kept for the number.
  EXPECT_NE(record.find(":quarterly_report-with-a-rather-long.gz:"), std::string::npos) << record;

  ScriptedUser cancels;
  // The first run's volume has to go, or the empty listing below could not show that a cancelled
  // job writes nothing.
  fs::remove(Drive() + "report_#1.vol");
  EXPECT_EQ(test::RunJob(Job(source, "Automatic"), cancels, drive).resultCode, kResultNone);
  EXPECT_TRUE(test::FileNames(tmp_.Path() / "drive").empty());
}

TEST_F(SingleSplit, MissingSourceFails) {
  SimulatedDrive drive(tmp_.Path() / "drive", tmp_.Path() / "shelf", 100000000);
  ScriptedUser user;
  // The directory exists and the file does not. Unlike a cancelled question, this is reported as a
  // failure.
  EXPECT_EQ(test::RunJob(Job(tmp_.File("src/none"), "Automatic"), user, drive).resultCode,
            kResultSplitFailed);
}

}  // namespace
}  // namespace corvelle::engine
