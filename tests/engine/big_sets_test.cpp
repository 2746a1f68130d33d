// Sets of sources around 2^31 and 2^32 bytes, split and restored on a drive
// held in memory: every volume's data is checked, by offset, against the
// source's pattern, and its record against the set's numbers.
#include <gtest/gtest.h>

#include "engine/job.h"
#include "engine/largest_file.h"
#include "engine/volume_format.h"
#include "platform/clock.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/pattern_drive.h"
#include "tests/support/scripted_host.h"

namespace corvelle::engine {
namespace {

using test::PatternDrive;
using test::ScriptedUser;

constexpr std::int64_t kGiB = std::int64_t{1} << 30;
constexpr std::int64_t kBlock = kBlockSize;
constexpr std::time_t kWritten = 1710506096;
constexpr const char* kRoot = "/big/";

struct BigSet {
  const char* what;
  TMethod method;
  const char* preset;
  std::int64_t blocks;    // the custom block count
  std::int64_t capacity;  // of the drive
  std::int64_t size;      // of the source
  std::int64_t count;  // field 3 of a single-file record, field 2 (file count) of a multi-file one
  std::vector<std::int64_t> volumes;  // data bytes of each volume
};

// `offset`: where the volume's data begins, which a multi-file record carries.
std::string ExpectedRecord(const BigSet& set, std::int64_t volume, std::int64_t offset) {
  const std::string age = std::to_string(platform::DosDateTime(kWritten));
  const std::string text =
      set.method == TMethod::SingleFile
          ? ":s:1:" + std::to_string(set.count) + ":" + std::to_string(set.size) + ":" +
                std::to_string(volume) + ":big.iso:" + age + ":"
          : ":m:" + std::to_string(set.count) + ":" + std::to_string(offset) + ":" +
                std::to_string(set.size) + ":" + std::to_string(volume) + ":big.iso:" + age + ":";
  return text + std::to_string(text.size());
}

// The drive's folder for the volumes and a source in its root.
void Stock(PatternDrive& drive, std::int64_t sourceSize, const std::string& name = "big.iso") {
  drive.AddDirectory("out");
  drive.AddSource(name, sourceSize, kWritten);
}

TSplitJob SplitJob(const BigSet& set) {
  TSplitJob job = test::SplitJob(set.method, std::string(kRoot) + "big.iso",
                                 std::string(kRoot) + "out/big.vol", set.preset, set.blocks);
  job.SelectedCount = set.method == TMethod::SingleFile ? 0 : static_cast<std::int32_t>(set.count);
  return job;
}

// The volumes on the drive hold the set's data, in order, each with its record.
void ExpectVolumes(PatternDrive& drive, const BigSet& set) {
  std::vector<std::string> names;
  std::int64_t offset = 0;
  for (std::size_t v = 1; v <= set.volumes.size(); ++v) {
    const std::string name =
        VolumeFileName("out/big.vol", static_cast<std::int64_t>(v), set.method);
    names.push_back(name);
    const std::string record = ExpectedRecord(set, static_cast<std::int64_t>(v), offset);
    const std::int64_t data = set.volumes[v - 1];
    EXPECT_EQ(drive.SizeOf(name), data + static_cast<std::int64_t>(record.size())) << name;
    EXPECT_EQ(drive.Tail(name, static_cast<std::int64_t>(record.size())), record) << name;
    EXPECT_TRUE(drive.HoldsPattern(name, 0, data, offset))
        << name << " holds the source from " << offset;
    offset += data;
  }
  EXPECT_EQ(offset, set.size);
  names.push_back("big.iso");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(drive.Names(), names);
}

TEST(BigSets, SplitAndRestoreAroundTwoAndFourGigabytes) {
  constexpr auto S = TMethod::SingleFile;
  constexpr auto M = TMethod::MultiFile;
  const BigSet sets[] = {
      // VS one block past 2^31, a source of exactly VS: the first volume holds
      // 2^31 bytes, the block that would reach VS begins the next.
      {"single, 2^31 + 8192",
       S,
       "Custom",
       262145,
       16 * kGiB,
       2 * kGiB + kBlock,
       1,
       {2 * kGiB, kBlock}},
      // VS of 2^32: whole blocks below it, then the rest with a short block.
      {"single, 2^32 + 8191",
       S,
       "Custom",
       524288,
       16 * kGiB,
       4 * kGiB + 8191,
       2,
       {4 * kGiB - kBlock, 2 * kBlock - 1}},
      // Automatic on a drive of 12 GiB: one volume of 5 GiB.
      {"single, automatic", S, "Automatic", 0, 12 * kGiB, 5 * kGiB + 100, 1, {5 * kGiB + 100}},
      // Multi-file volumes of 2^31 bytes: the block that passes VS stays in.
      {"multi, 2^32 + 100",
       M,
       "Custom",
       262144,
       16 * kGiB,
       4 * kGiB + 100,
       3,
       {2 * kGiB, 2 * kGiB, 100}},
      // The largest source of earlier releases, in multi-file automatic volumes.
      {"multi, 2^31 - 1",
       M,
       "Automatic",
       0,
       16 * kGiB,
       2 * kGiB - 1,
       0,
       {1024008192, 1024008192, 2 * kGiB - 1 - 2 * 1024008192}},
  };
  for (const BigSet& set : sets) {
    SCOPED_TRACE(set.what);
    PatternDrive drive(kRoot, set.capacity);
    Stock(drive, set.size);
    const std::string back = drive.AddDirectory("back");

    ScriptedUser splitter;
    const auto split = test::RunJob(SplitJob(set), splitter, drive);
    EXPECT_EQ(split.resultCode, kResultNone);
    EXPECT_EQ(split.jobState, kJobComplete);
    EXPECT_TRUE(splitter.questions.empty());
    const std::int64_t blocks = (set.size + kBlock - 1) / kBlock;
    EXPECT_EQ(splitter.progressMax,
              std::vector<std::int64_t>{set.method == S ? blocks : set.size / kBlock});
    ExpectVolumes(drive, set);

    const TSplitJob restore = test::RestoreJob(
        set.method, drive.Path(VolumeFileName("out/big.vol", 1, set.method)), back);
    ScriptedUser restorer;
    restorer.fallback = TAnswer::Ok;  // the multi-file restore asks at every volume's end
    const auto restored = test::RunJob(restore, restorer, drive);
    EXPECT_EQ(restored.resultCode, kResultNone);
    EXPECT_EQ(restored.jobState, kJobComplete);
    EXPECT_EQ(drive.SizeOf("back/big.iso"), set.size);
    EXPECT_TRUE(drive.HoldsPattern("back/big.iso", 0, set.size, 0));
  }
}

TEST(BigSets, VolumesStayWithinTheLargestFileOfAFat32Disk) {
  // 4.5 GiB onto a 5 GiB disk whose largest file is 4 GiB - 1: whether the
  // filesystem says so before the split (the volume size is capped, the user
  // told once) or only by failing a write (EFBIG ends the volume at its last
  // whole block), the first volume holds 524287 blocks and the second goes to
  // the same disk without a question.
  constexpr auto S = TMethod::SingleFile;
  constexpr auto M = TMethod::MultiFile;
  constexpr std::int64_t kSize = 4 * kGiB + kGiB / 2;
  constexpr std::int64_t kFirst = 524287 * kBlock;
  const struct {
    BigSet set;
    bool reported;
  } cases[] = {
      // The count comes from the capped size, 4294967232, or the drive's.
      {{"single, told", S, "Automatic", 0, 5 * kGiB, kSize, 2, {kFirst, kSize - kFirst}}, true},
      {{"single, met", S, "Automatic", 0, 5 * kGiB, kSize, 1, {kFirst, kSize - kFirst}}, false},
      {{"multi, told", M, "Custom", 655360, 5 * kGiB, kSize, 0, {kFirst, kSize - kFirst}}, true},
      {{"multi, met", M, "Custom", 655360, 5 * kGiB, kSize, 0, {kFirst, kSize - kFirst}}, false},
  };
  for (const auto& [set, reported] : cases) {
    SCOPED_TRACE(set.what);
    PatternDrive drive(kRoot, set.capacity);
    Stock(drive, set.size);
    drive.SetLargestFile(4294967295, reported);
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    const auto outcome = test::RunJob(SplitJob(set), user, drive);
    EXPECT_EQ(outcome.resultCode, kResultNone);
    EXPECT_EQ(outcome.jobState, kJobComplete);
    if (reported) {
      ASSERT_EQ(user.questions.size(), 1u);
      EXPECT_EQ(user.questions[0].text, kFat32Notice);
      EXPECT_EQ(user.questions[0].kind, TAskKind::Confirmation);
    } else {
      EXPECT_TRUE(user.questions.empty());
    }
    ExpectVolumes(drive, set);
  }
}

TEST(BigSets, TheNoticeCanStopTheSplitAndASmallSourceNeedsNone) {
  const BigSet set{"single", TMethod::SingleFile, "Automatic", 0, 5 * kGiB, 4 * kGiB + 1, 0, {}};
  {
    PatternDrive drive(kRoot, set.capacity);
    Stock(drive, set.size);
    drive.SetLargestFile(4294967295, true);
    ScriptedUser user;  // Cancel
    const auto outcome = test::RunJob(SplitJob(set), user, drive);
    EXPECT_EQ(outcome.resultCode, kResultNone);
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].text, kFat32Notice);
    EXPECT_EQ(drive.Names(), std::vector<std::string>{"big.iso"}) << "no volume before the answer";
  }
  // A source that one capped volume holds: nothing to tell.
  PatternDrive drive(kRoot, set.capacity);
  Stock(drive, 3 * kGiB);
  drive.SetLargestFile(4294967295, true);
  ScriptedUser user;
  EXPECT_EQ(test::RunJob(SplitJob(set), user, drive).jobState, kJobComplete);
  EXPECT_TRUE(user.questions.empty());
}

TEST(BigSets, TheSourceNameGivesWayToTheLongerNumbers) {
  // The same name fits the record of a small set; a 20 TiB set's numbers take
  // 25 more digits, and the name is fitted, after the usual question.
  const struct {
    std::int64_t size;
    std::size_t questions;
  } cases[] = {{1000, 0}, {std::int64_t{20} << 40, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    PatternDrive drive(kRoot, 16 * kGiB);
    Stock(drive, c.size, "quarterly-report.iso");
    const BigSet set{"name", TMethod::SingleFile, "Custom", 10, 16 * kGiB, c.size, 0, {}};
    TSplitJob job = SplitJob(set);
    job.InputPath = drive.Path("quarterly-report.iso");
    ScriptedUser user;  // Cancel
    test::RunJob(job, user, drive);
    ASSERT_EQ(user.questions.size(), c.questions);
    if (c.questions) {
      EXPECT_NE(user.questions[0].text.find("only as \"quart.iso\"\n\r(at most 9 characters"),
                std::string::npos)
          << user.questions[0].text;
    }
  }
}

TEST(BigSets, AFilesystemThatTakesNoBlockEndsTheSplit) {
  for (const TMethod method : {TMethod::SingleFile, TMethod::MultiFile}) {
    SCOPED_TRACE(static_cast<int>(method));
    const BigSet set{"tiny", method, "Custom", 10, kGiB, 100000, 0, {}};
    PatternDrive drive(kRoot, set.capacity);
    Stock(drive, set.size);
    drive.SetLargestFile(5000, false);
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    const auto outcome = test::RunJob(SplitJob(set), user, drive);
    EXPECT_EQ(outcome.resultCode, kResultSplitFailed);
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].kind, TAskKind::Error);
    EXPECT_NE(user.questions[0].text.find("takes no larger file"), std::string::npos);
    EXPECT_EQ(drive.Names(), std::vector<std::string>{"big.iso"});
  }
}

}  // namespace
}  // namespace corvelle::engine
