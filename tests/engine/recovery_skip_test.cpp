// A restore from removable media that goes on without a lost disk: the
// question for it is answered Skip, and its volumes are rebuilt at the end
// from the recovery volumes on the disks after the data.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/recovery/recovery_format.h"
#include "engine/recovery/recovery_skipped.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/simulated_drive.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

namespace fs = std::filesystem;
using test::ScriptedUser;
using test::TempDir;

constexpr std::int64_t kBlock = 8192;

// A set split onto the drive's disks, with two recovery volumes.
struct DiskSet {
  DiskSet(bool single, std::int64_t capacity)
      : single(single), drive(dir.Path() / "drive", dir.Path() / "shelf", capacity) {
    drive.SetRemovable(true);
    source = dir.File("src.bin");
    test::WriteFile(source, test::PatternBytes(9 * kBlock + 3000, 4));
    TSplitJob job = test::SplitJobOf(single, source, dir.File("drive/set.vol"));
    job.Checksum = TChecksumKind::Xxh128;
    job.Recovery = {2, false};
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    user.onAnswer = [&](const test::Question&, TAnswer) { drive.InsertNewDisk(); };
    const auto outcome = test::RunJob(job, user, drive);
    EXPECT_EQ(outcome.jobState, kJobComplete) << outcome.failureText;
    fs::create_directories(dir.Path() / "dest");
  }
  // Restores from the disk `start`, with `script` answering the questions in
  // turn: each answer, and the disk then put in the drive (0: none).
  test::JobOutcome Restore(int start, std::vector<std::pair<TAnswer, int>> script,
                           ScriptedUser& user) {
    drive.InsertDisk(start);
    for (const auto& [answer, disk] : script) user.answers.push_back(answer);
    user.onAnswer = [this, script, at = std::size_t{0}](const test::Question&, TAnswer) mutable {
      if (at < script.size() && script[at].second != 0) drive.InsertDisk(script[at].second);
      ++at;
    };
    const std::string picked = drive.FilesOnDisk(start).front();
    return test::RunJob(
        test::RestoreJobOf(single, dir.File("drive/" + picked), dir.Dir() + "dest/"), user, drive);
  }

  TempDir dir{};
  bool single;
  bool made =
      fs::create_directories(dir.Path() / "drive") && fs::create_directories(dir.Path() / "shelf");
  test::SimulatedDrive drive;
  std::string source;
};

constexpr TAnswer kOk = TAnswer::Ok;
constexpr TAnswer kSkip = TAnswer::Skip;

TEST(SkippedDisks, AreRebuiltAtTheEndFromTheRecoveryDisks) {
  // One volume a disk: 5 data disks, then R1, then R2 with the list.
  DiskSet set(true, 3 * kBlock);
  ASSERT_EQ(set.drive.DiskCount(), 7);
  ScriptedUser user;
  // Disk 2 and disk 4 are lost: the disk after each is put in, and the
  // question for the missing volume answered Skip.
  const auto outcome =
      set.Restore(1, {{kOk, 3}, {kSkip, 0}, {kOk, 5}, {kSkip, 0}, {kOk, 6}, {kOk, 7}}, user);
  ASSERT_EQ(outcome.jobState, kJobComplete) << outcome.failureText;
  EXPECT_EQ(test::ReadFile(set.dir.File("dest/src.bin")), test::ReadFile(set.source));
  EXPECT_EQ(outcome.rebuiltVolumes, (std::vector<std::string>{"set_#2.vol", "set_#4.vol"}));
  ASSERT_EQ(user.questions.size(), 6u);
  // Skip is offered for a missing data volume and, once the set's recovery
  // record is known, for a missing recovery volume; not for the next disk.
  const std::vector<TAskKind> kinds = {TAskKind::Confirmation, TAskKind::SkippableDisk,
                                       TAskKind::Confirmation, TAskKind::SkippableDisk,
                                       TAskKind::Confirmation, TAskKind::SkippableDisk};
  for (std::size_t q = 0; q < kinds.size(); ++q)
    EXPECT_EQ(user.questions[q].kind, kinds[q]) << user.questions[q].text;
  EXPECT_EQ(user.questions[4].text, AskingFor(kRecoveryDiskQuestion, "set_#R1-rec.vol"));
  EXPECT_EQ(user.questions[5].text, AskingFor(kRecoveryDiskOrSkipQuestion, "set_#R2-rec.vol"));
  EXPECT_EQ(test::FileNames(set.dir.Path() / "dest"), std::vector<std::string>{"src.bin"});
}

TEST(SkippedDisks, TheFirstDiskOfAMultiFileSetAndTwoVolumesOfOneDisk) {
  // Two volumes a disk: {1, 2}, {3, 4}, {5, R1}, {list, R2}. Disk 1 is lost.
  DiskSet set(false, 5 * kBlock);
  ASSERT_EQ(set.drive.DiskCount(), 4);
  ScriptedUser user;
  const auto outcome =
      set.Restore(2, {{kSkip, 0}, {kSkip, 0}, {kOk, 0}, {kOk, 3}, {kOk, 3}, {kOk, 4}}, user);
  ASSERT_EQ(outcome.jobState, kJobComplete) << outcome.failureText;
  EXPECT_EQ(test::ReadFile(set.dir.File("dest/src.bin")), test::ReadFile(set.source));
  EXPECT_EQ(outcome.rebuiltVolumes, (std::vector<std::string>{"set1.vol", "set2.vol"}));
}

// The disk of the first recovery volume lost too: the second one, put in
// for it, gives the set's record, and the first is not needed.
TEST(SkippedDisks, TheFirstRecoveryDiskLostAsWell) {
  DiskSet set(true, 3 * kBlock);
  ScriptedUser user;
  const auto outcome = set.Restore(1, {{kOk, 3}, {kSkip, 0}, {kOk, 4}, {kOk, 5}, {kOk, 7}}, user);
  ASSERT_EQ(outcome.jobState, kJobComplete) << outcome.failureText;
  EXPECT_EQ(test::ReadFile(set.dir.File("dest/src.bin")), test::ReadFile(set.source));
  EXPECT_EQ(outcome.rebuiltVolumes, std::vector<std::string>{"set_#2.vol"});
  ASSERT_EQ(user.questions.size(), 5u);
  EXPECT_EQ(user.questions.back().text, AskingFor(kRecoveryDiskQuestion, "set_#R1-rec.vol"));
}

// The list on the last data disk checks the volumes read; those skipped are
// checked against the recovery record once rebuilt.
TEST(SkippedDisks, TheListBesideTheLastDataVolume) {
  // {1, 2}, {3, 4}, {5, R1, R2, list}: disk 2 is lost.
  DiskSet set(true, 45500);
  ASSERT_EQ(set.drive.DiskCount(), 3);
  ASSERT_EQ(
      set.drive.FilesOnDisk(3),
      (std::vector<std::string>{"set.xxh128", "set_#5.vol", "set_#R1-rec.vol", "set_#R2-rec.vol"}));
  ScriptedUser user;
  const auto outcome = set.Restore(1, {{kOk, 3}, {kSkip, 0}, {kSkip, 0}}, user);
  ASSERT_EQ(outcome.jobState, kJobComplete) << outcome.failureText;
  EXPECT_EQ(test::ReadFile(set.dir.File("dest/src.bin")), test::ReadFile(set.source));
  EXPECT_EQ(outcome.rebuiltVolumes, (std::vector<std::string>{"set_#3.vol", "set_#4.vol"}));
  EXPECT_EQ(user.questions.size(), 3u);
}

TEST(SkippedDisks, MoreThanTheRecoveryVolumesFailAndLeaveNothing) {
  DiskSet set(true, 3 * kBlock);
  ScriptedUser user;
  user.fallback = TAnswer::Ok;
  // Disks 2, 3 and 4 are lost; the recovery disks follow.
  const auto outcome = set.Restore(
      1, {{kOk, 5}, {kSkip, 0}, {kSkip, 0}, {kSkip, 0}, {kOk, 6}, {kOk, 7}, {kOk, 0}}, user);
  EXPECT_NE(outcome.jobState, kJobComplete);
  EXPECT_EQ(outcome.resultCode, kResultRestoreFailed);
  ASSERT_FALSE(user.questions.empty());
  EXPECT_EQ(user.questions.back().kind, TAskKind::Error);
  EXPECT_NE(user.questions.back().text.find(
                "3 volumes skipped, 2 recovery volumes found: too few to rebuild the set."),
            std::string::npos)
      << user.questions.back().text;
  EXPECT_TRUE(test::FileNames(set.dir.Path() / "dest").empty());
  EXPECT_EQ(
      std::distance(fs::directory_iterator(set.dir.Path() / "dest"), fs::directory_iterator()), 0);
}

// A single-file record does not say where its data begin: a skipped volume
// is taken to have held a full volume's data. One that held less (its disk
// filled early) is found out by the recovery record, and nothing is restored.
TEST(SkippedDisks, AShortSingleFileVolumeSkippedFailsClearly) {
  // Each disk holds a full volume and one of a block, which fills it.
  DiskSet set(true, 2 * (2 * kBlock + 16) + 4);
  ASSERT_EQ(set.drive.FilesOnDisk(1), (std::vector<std::string>{"set_#1.vol", "set_#2.vol"}));
  set.drive.InsertDisk(1);
  ASSERT_LT(fs::file_size(set.dir.File("drive/set_#2.vol")), 2 * kBlock);
  // Volume 3 is read from disk 2 after volume 2 is skipped.
  fs::remove(set.dir.File("drive/set_#2.vol"));
  ScriptedUser user;
  user.fallback = TAnswer::Ok;
  user.answers = {kOk, kSkip};  // to the next volume's question, then to its disk's
  user.onAnswer = [&, asked = 0](const test::Question&, TAnswer) mutable {
    if (++asked > 2 && set.drive.CurrentDisk() < set.drive.DiskCount())
      set.drive.InsertDisk(set.drive.CurrentDisk() + 1);
  };
  const auto outcome = test::RunJob(
      test::RestoreJobOf(true, set.dir.File("drive/set_#1.vol"), set.dir.Dir() + "dest/"), user,
      set.drive);
  EXPECT_EQ(outcome.resultCode, kResultRestoreFailed);
  ASSERT_FALSE(user.questions.empty());
  EXPECT_NE(user.questions.back().text.find("A skipped volume held less data than a full one"),
            std::string::npos)
      << user.questions.back().text;
  EXPECT_TRUE(test::FileNames(set.dir.Path() / "dest").empty());
}

}  // namespace
}  // namespace corvelle::engine
