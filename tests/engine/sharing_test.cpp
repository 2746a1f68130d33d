// Splits and restores on filesystems whose copies share extents (XFS with
// reflink, btrfs), on real loop-mounted images. They need root and the
// filesystems' tools, and skip cleanly without them.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/checksum.h"
#include "engine/checksum_list.h"
#include "engine/volume_format.h"
#include "platform/extents.h"
#include "platform/file_descriptor.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/mounted_disk.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

namespace fs = std::filesystem;
using test::ScriptedUser;
using test::TempDir;

constexpr std::int64_t kBlock = 8192;
constexpr std::int64_t kImageBytes = 320LL << 20;  // XFS takes no less; sparse
constexpr std::int64_t kVolumeBlocks = 64;         // 512 KiB volumes

std::string HashOf(const std::string& path) {
  auto file = platform::SystemFileSystem().OpenRead(path);
  if (!file) return "unreadable " + path;
  std::vector<char> buffer(kBlock);
  return HashWholeFile(*file, TChecksumKind::Xxh128, buffer.data(), buffer.size()).value_or("");
}

std::int64_t SharedBytesOf(const std::string& path) {
  return platform::SharedBytes(path).value_or(-1);
}

class Sharing : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const std::string type = GetParam();
    disk_.emplace(type == "xfs" ? test::MountedDisk::Xfs(tmp_.Path() / "disk", kImageBytes)
                                : test::MountedDisk::Btrfs(tmp_.Path() / "disk", kImageBytes));
    if (!disk_->Mounted()) GTEST_SKIP() << disk_->Why();
  }
  std::string Disk() const { return disk_->Dir(); }

  // A single-file split of `source` into `dir`, 512 KiB volumes, xxh128 list.
  test::JobOutcome Split(const std::string& source, const std::string& dir, ScriptedUser& user) {
    fs::create_directories(dir);
    TSplitJob job =
        test::SplitJob(TMethod::SingleFile, source, dir + "set.vol", "Custom", kVolumeBlocks);
    job.Checksum = TChecksumKind::Xxh128;
    return test::RunJob(job, user);
  }

  TempDir tmp_;
  std::optional<test::MountedDisk> disk_;
};

// A source of 4 volumes and a bit, the last block short.
constexpr std::size_t kSourceBytes = 4 * (kVolumeBlocks - 1) * kBlock + 3 * kBlock + 1000;

TEST_P(Sharing, ASplitSharesTheSourceWhereItCanAndListsWhatTheVolumesHold) {
  // The reference: the same split onto the temp directory's own disk.
  const std::string reference = tmp_.Dir() + "reference/";
  const std::string elsewhere = tmp_.File("source.bin");
  test::WriteFile(elsewhere, test::PatternBytes(kSourceBytes, 3));
  ScriptedUser refUser;
  ASSERT_EQ(Split(elsewhere, reference, refUser).jobState, kJobComplete);
  const std::vector<std::string> names = test::FileNames(reference);
  ASSERT_EQ(names.size(), 6u) << "five volumes and the list";

  const std::string onDisk = Disk() + "source.bin";
  fs::copy_file(elsewhere, onDisk);
  // The records carry the source's age: the copy keeps the original's, or
  // the sets differ whenever the copy falls in the next second.
  fs::last_write_time(onDisk, fs::last_write_time(elsewhere));
  // From the same filesystem the volumes share the source's blocks; from
  // another they are copies, read back for their sums.
  for (const bool sameDisk : {true, false}) {
    SCOPED_TRACE(sameDisk ? "source on the same filesystem" : "source elsewhere");
    const std::string out = Disk() + (sameDisk ? "shared/" : "copied/");
    ScriptedUser user;
    ASSERT_EQ(Split(sameDisk ? onDisk : elsewhere, out, user).jobState, kJobComplete);
    EXPECT_TRUE(user.questions.empty());
    ASSERT_EQ(test::FileNames(out), names);
    for (const std::string& name : names)
      EXPECT_EQ(test::ReadFile(out + name), test::ReadFile(reference + name)) << name;
    // The list holds what the volumes hold, read from the device now.
    const TListParse list =
        ParseChecksumList(TChecksumKind::Xxh128, test::ReadText(out + "set.xxh128"));
    ASSERT_TRUE(list.list) << list.problem;
    for (const TChecksumEntry& entry : list.list->entries)
      EXPECT_EQ(entry.hex, HashOf(out + entry.name)) << entry.name;
    // Every whole block of a volume's data is shared with the source, or none.
    for (int v = 1; v <= 4; ++v) {
      const std::string volume = out + "set_#" + std::to_string(v) + ".vol";
      const std::int64_t data = (kVolumeBlocks - 1) * kBlock;
      if (sameDisk)
        EXPECT_GE(SharedBytesOf(volume), data - kBlock) << volume;
      else
        EXPECT_EQ(SharedBytesOf(volume), 0) << volume;
    }
  }
}

// A restore of the set split from `source` into Disk()/set/, to `destination`.
test::JobOutcome Restore(const std::string& set, const std::string& destination,
                         ScriptedUser& user) {
  fs::create_directories(destination);
  return test::RunJob(test::RestoreJob(TMethod::SingleFile, set + "set_#1.vol", destination), user);
}

TEST_P(Sharing, ACheckedRestoreSharesEveryVolumeIntoTheOutputWhereItCan) {
  const std::string source = Disk() + "source.bin";
  test::WriteFile(source, test::PatternBytes(kSourceBytes, 4));
  ScriptedUser splitUser;
  ASSERT_EQ(Split(source, Disk() + "set/", splitUser).jobState, kJobComplete);
  // Into the same filesystem the data are shared; elsewhere they are copies.
  for (const bool sameDisk : {true, false}) {
    SCOPED_TRACE(sameDisk ? "restored beside the set" : "restored elsewhere");
    const std::string back = sameDisk ? Disk() + "back/" : tmp_.Dir() + "back/";
    ScriptedUser user;
    const test::JobOutcome outcome = Restore(Disk() + "set/", back, user);
    ASSERT_EQ(outcome.jobState, kJobComplete);
    EXPECT_TRUE(outcome.checksumsChecked);
    EXPECT_TRUE(user.questions.empty());
    EXPECT_EQ(test::ReadFile(back + "source.bin"), test::ReadFile(source));
    // All but each volume's partial blocks (the last volume's data and
    // record share one) lie in shared extents.
    if (sameDisk)
      EXPECT_GE(SharedBytesOf(back + "source.bin"), std::int64_t{kSourceBytes} - 5 * kBlock);
    else
      EXPECT_LE(SharedBytesOf(back + "source.bin"), 0);
  }
}

TEST_P(Sharing, DamageInAVolumeIsFoundBeforeAnyOfItsBytesReachTheOutput) {
  const std::string source = Disk() + "source.bin";
  test::WriteFile(source, test::PatternBytes(kSourceBytes, 5));
  ScriptedUser splitUser;
  ASSERT_EQ(Split(source, Disk() + "set/", splitUser).jobState, kJobComplete);
  test::FlipByteFromEnd(Disk() + "set/set_#3.vol", 5000);  // in its data
  ScriptedUser user;
  const test::JobOutcome outcome = Restore(Disk() + "set/", Disk() + "back/", user);
  EXPECT_EQ(outcome.resultCode, kResultRestoreFailed);
  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_NE(user.questions[0].text.find("set_#3.vol"), std::string::npos) << user.questions[0].text;
  // Told when volumes 1 and 2 had moved, each a step a block and one for
  // the read that finds its end: nothing of volume 3 had.
  EXPECT_EQ(user.stepsAtQuestions.at(0), 2 * kVolumeBlocks);
  EXPECT_TRUE(test::FileNames(Disk() + "back").empty());
}

TEST_P(Sharing, ARestoreThatSharesAsksForNoRoomItDoesNotNeed) {
  const std::string source = Disk() + "source.bin";
  test::WriteFile(source, test::PatternBytes(kSourceBytes, 6));
  ScriptedUser splitUser;
  ASSERT_EQ(Split(source, Disk() + "set/", splitUser).jobState, kJobComplete);
  // The disk filled until less is free than the file needs as a copy.
  const std::int64_t free = platform::SystemFileSystem().DriveFreeBytes(Disk());
  const std::string filler = Disk() + "filler";
  {
    const platform::FileDescriptor file(
        ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(file);
    // What a filesystem reports free is not all it lets a file take (btrfs
    // keeps room for its metadata): the filler grows in steps until it is refused.
    std::int64_t length = 0;
    for (std::int64_t step = free; step >= 64 * 1024; step /= 2)
      while (length + step <= free - static_cast<std::int64_t>(kSourceBytes) / 4 &&
             ::fallocate(file.Get(), 0, length, step) == 0)
        length += step;
    ASSERT_EQ(::fsync(file.Get()), 0);
    ASSERT_EQ(::syncfs(file.Get()), 0);
  }
  ASSERT_LT(platform::SystemFileSystem().DriveFreeBytes(Disk()),
            static_cast<std::int64_t>(kSourceBytes));
  ScriptedUser user;  // any question would be answered Cancel
  const test::JobOutcome outcome = Restore(Disk() + "set/", Disk() + "back/", user);
  EXPECT_EQ(outcome.jobState, kJobComplete);
  EXPECT_TRUE(user.questions.empty()) << user.questions[0].text;
  EXPECT_EQ(test::ReadFile(Disk() + "back/source.bin"), test::ReadFile(source));
}

INSTANTIATE_TEST_SUITE_P(CopyOnWrite, Sharing, ::testing::Values("xfs", "btrfs"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace corvelle::engine
