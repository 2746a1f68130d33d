// A job asked to stop ends at its next block: its open volume or unfinished
// restored file goes, its closed volumes stay whole with their records.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/job.h"
#include "engine/volume_format.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/recording_system.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

using test::ScriptedUser;
using test::TempDir;
namespace fs = std::filesystem;

constexpr std::size_t kBlock = 8192;

TSplitJob SplitJob(const std::string& source, const std::string& output, bool single) {
  return test::SplitJobOf(single, source, output);
}

TSplitJob RestoreJob(const std::string& picked, const std::string& out, bool single) {
  return test::RestoreJobOf(single, picked, out);
}

std::string VolumeName(const std::string& dir, bool single, int v) {
  return dir + (single ? "set_#" : "set") + std::to_string(v) + ".vol";
}

// Every volume left is one of 1 to `closed`, carries its record, and holds
// the source's bytes at its place.
void ExpectWholeVolumes(const std::string& dir, bool single, std::int32_t closed,
                        const std::vector<char>& source) {
  EXPECT_EQ(test::FileNames(dir).size(), static_cast<std::size_t>(closed));
  std::size_t offset = 0;
  for (int v = 1; v <= closed; ++v) {
    SCOPED_TRACE(v);
    const test::MultiVolume volume = test::ReadMultiVolume(VolumeName(dir, single, v));
    EXPECT_EQ(volume.record.Field(5), std::to_string(v));
    ASSERT_LE(offset + volume.data.size(), source.size());
    EXPECT_TRUE(std::equal(volume.data.begin(), volume.data.end(),
                           source.begin() + static_cast<long>(offset)));
    offset += volume.data.size();
  }
}

// Asks the job to stop, from the worker itself, once the files it created
// have taken `blocks` blocks, so that the request falls at a known place
// whatever the user-interface thread is doing. RunJob gives the user the
// job's shared values before the worker starts.
test::WatchWrites StopAfterWrites(std::int64_t blocks, ScriptedUser& user) {
  return test::WatchWrites(
      [&user, budget = blocks * static_cast<std::int64_t>(kBlock)](std::int64_t written) {
        if (written >= budget) user.shared->RequestStop();
      });
}

class StopRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp_.Path() / "vols");
    fs::create_directories(tmp_.Path() / "out");
    source_ = test::PatternBytes(10 * kBlock + 100, 7);
    test::WriteFile(tmp_.File("src.bin"), source_);
  }
  std::string Vols() const { return tmp_.File("vols") + "/"; }
  std::string Out() const { return tmp_.File("out") + "/"; }
  TempDir tmp_;
  std::vector<char> source_;
};

TEST_F(StopRequest, SplitKeepsItsClosedVolumesWhole) {
  // Both methods put two blocks in a full volume here; the source has 11.
  struct Case {
    bool single;
    int stopAfterBlocks;
  };
  const Case cases[] = {{true, 1},  {true, 2},  {true, 5},  {true, 8},
                        {false, 1}, {false, 2}, {false, 5}, {false, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.single ? "single" : "multi") << " block " << c.stopAfterBlocks);
    fs::remove_all(Vols());
    fs::create_directories(Vols());
    ScriptedUser user;
    test::WatchWrites system = StopAfterWrites(c.stopAfterBlocks, user);
    const auto outcome =
        test::RunJob(SplitJob(tmp_.File("src.bin"), Vols() + "set.vol", c.single), user, system);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.resultCode, kResultNone);
    EXPECT_NE(outcome.jobState, kJobComplete);
    EXPECT_EQ(outcome.completions, 1);
    // Only volumes closed before the request stay, and the one it came in.
    EXPECT_LE(outcome.volumesClosed, c.stopAfterBlocks / 2 + 1);
    ExpectWholeVolumes(Vols(), c.single, outcome.volumesClosed, source_);
  }
}

TEST_F(StopRequest, RestoreLeavesNoFileBehind) {
  for (const bool single : {true, false}) {
    SCOPED_TRACE(single ? "single" : "multi");
    fs::remove_all(Vols());
    fs::create_directories(Vols());
    ScriptedUser splitter;
    ASSERT_EQ(
        test::RunJob(SplitJob(tmp_.File("src.bin"), Vols() + "set.vol", single), splitter).jobState,
        kJobComplete);
    const auto volumesBefore = test::FileNames(Vols());

    for (const int stopAfterBlocks : {1, 4}) {
      SCOPED_TRACE(stopAfterBlocks);
      ScriptedUser user;
      user.fallback = TAnswer::Ok;
      test::WatchWrites system = StopAfterWrites(stopAfterBlocks, user);
      const auto outcome =
          test::RunJob(RestoreJob(VolumeName(Vols(), single, 1), Out(), single), user, system);
      EXPECT_TRUE(outcome.stopped);
      EXPECT_EQ(outcome.resultCode, kResultNone);
      EXPECT_NE(outcome.jobState, kJobComplete);
      // Nothing at the final name, no temporary, volumes as they were.
      EXPECT_TRUE(fs::is_empty(Out()));
      EXPECT_EQ(test::FileNames(Vols()), volumesBefore);
    }
  }
}

TEST_F(StopRequest, AtAQuestionOrAfterTheLastBlock) {
  // The multi-file split asks nothing between volumes; its restore asks
  // after every volume but the last.
  ScriptedUser splitter;
  ASSERT_EQ(
      test::RunJob(SplitJob(tmp_.File("src.bin"), Vols() + "set.vol", false), splitter).jobState,
      kJobComplete);
  ScriptedUser whole;
  whole.fallback = TAnswer::Ok;
  ASSERT_EQ(test::RunJob(RestoreJob(VolumeName(Vols(), false, 1), Out(), false), whole).jobState,
            kJobComplete);
  fs::remove(Out() + "src.bin");

  // A stop asked while a question is on the screen ends the job whatever the
  // answer; one asked after the last block leaves the job complete.
  struct Case {
    const char* what;
    bool duringQuestion;
  };
  const Case cases[] = {{"during a question", true}, {"after the last block", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    user.onAnswer = [&](const test::Question&, TAnswer) {
      if (c.duringQuestion) user.shared->RequestStop();
    };
    user.onStep = [&](int step) {
      if (!c.duringQuestion && step == whole.steps) user.shared->RequestStop();
    };
    const auto outcome = test::RunJob(RestoreJob(VolumeName(Vols(), false, 1), Out(), false), user);
    EXPECT_EQ(outcome.stopped, c.duringQuestion);
    EXPECT_EQ(outcome.jobState == kJobComplete, !c.duringQuestion);
    EXPECT_EQ(user.questions.size(), c.duringQuestion ? 1u : whole.questions.size());
    EXPECT_EQ(fs::exists(Out() + "src.bin"), !c.duringQuestion);
    fs::remove(Out() + "src.bin");
  }
}

}  // namespace
}  // namespace corvelle::engine
