// Volumes of two splits of one file name and size, but of two versions of
// the file, are never joined into one.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/job.h"
#include "engine/set_check.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

using test::ScriptedUser;
using test::TempDir;
namespace fs = std::filesystem;

constexpr const char* kCorrupt = "The archive file is corrupt.\n\r Terminating restore.";

TEST(MixedSet, AVolumeOfAnotherVersionIsTheWrongVolume) {
  struct Case {
    const char* what;
    bool single;
    int foreign;  // the volume taken from the other split
  };
  const Case cases[] = {{"single, volume 2", true, 2},
                        {"single, volume 3", true, 3},
                        {"multi, volume 2", false, 2},
                        {"multi, volume 3", false, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    for (const char* d : {"a", "b", "mix", "r"}) fs::create_directories(tmp.Path() / d);
    const std::string mark = c.single ? "_#" : "";
    // Same name, same size, other bytes and another last-write time.
    for (const char* d : {"a", "b"}) {
      const std::string source = tmp.File(std::string(d) + "/data.bin");
      test::WriteFile(source, test::PatternBytes(30000, d[0]));
      if (d[0] == 'a')
        fs::last_write_time(source, fs::last_write_time(source) - std::chrono::hours(24));
      const TSplitJob job =
          test::SplitJob(test::MethodOf(c.single), source, tmp.File(std::string(d) + "/data.vol"),
                         "Custom", c.single ? 2 : 1);  // one block a volume
      ScriptedUser user;
      ASSERT_EQ(test::RunJob(job, user).jobState, kJobComplete);
    }
    for (int v = 1; v <= 3; ++v) {
      const std::string name = "data" + mark + std::to_string(v) + ".vol";
      fs::copy_file(tmp.File((v == c.foreign ? "b/" : "a/") + name), tmp.File("mix/" + name));
    }

    ScriptedUser user;
    // OK to the multi-file restore's end-of-volume questions, Cancel to the wrong volume.
    if (!c.single) user.answers.assign(static_cast<std::size_t>(c.foreign - 1), TAnswer::Ok);
    const TSplitJob restore = test::RestoreJob(
        test::MethodOf(c.single), tmp.File("mix/data" + mark + "1.vol"), tmp.File("r") + "/");
    const auto outcome = test::RunJob(restore, user);
    EXPECT_NE(outcome.jobState, kJobComplete);
    ASSERT_FALSE(user.questions.empty());
    EXPECT_TRUE(
        user.questions.back().text.starts_with(c.single ? kCorrupt : test::kMultiWrongVolume))
        << user.questions.back().text;
    EXPECT_TRUE(fs::is_empty(tmp.File("r")));
  }
}

// One unchanged file split twice at two volume sizes: volumes of the two
// sets mixed are refused by the restore and by the check, before anything of
// the wrong volume is written. Single-file records differ in their planned
// count; multi-file records in where each volume's data begins.
TEST(MixedSet, VolumesOfOneFileSplitAtTwoSizesAreNeverJoined) {
  for (const bool single : {true, false}) {
    SCOPED_TRACE(single ? "single" : "multi");
    TempDir tmp;
    for (const char* d : {"a", "b", "mix", "r"}) fs::create_directories(tmp.Path() / d);
    const std::string source = tmp.File("data.bin");
    test::WriteFile(source, test::PatternBytes(20 * 8192 + 300, 5));
    // Single-file: 2 and 3 blocks a volume; multi-file: 2 and 3 as well.
    const int blocks[] = {single ? 3 : 2, single ? 4 : 3};
    const char* dirs[] = {"a", "b"};
    for (int i = 0; i < 2; ++i) {
      TSplitJob job =
          test::SplitJob(test::MethodOf(single), source,
                         tmp.File(std::string(dirs[i]) + "/data.vol"), "Custom", blocks[i]);
      job.Checksum = TChecksumKind::None;
      ScriptedUser user;
      ASSERT_EQ(test::RunJob(job, user).jobState, kJobComplete);
    }
    const std::string mark = single ? "_#" : "";
    for (int v = 1; v <= 3; ++v) {
      const std::string name = "data" + mark + std::to_string(v) + ".vol";
      fs::copy_file(tmp.File((v == 2 ? "b/" : "a/") + name), tmp.File("mix/" + name));
    }
    for (int v = 4; fs::exists(tmp.File("a/data" + mark + std::to_string(v) + ".vol")); ++v) {
      const std::string name = "data" + mark + std::to_string(v) + ".vol";
      fs::copy_file(tmp.File("a/" + name), tmp.File("mix/" + name));
    }
    const std::string first = tmp.File("mix/data" + mark + "1.vol");

    ScriptedUser user;
    if (!single) user.answers = {TAnswer::Ok};  // the end of volume 1
    const TSplitJob restore = test::RestoreJob(test::MethodOf(single), first, tmp.File("r") + "/");
    const auto outcome = test::RunJob(restore, user);
    EXPECT_NE(outcome.jobState, kJobComplete);
    ASSERT_FALSE(user.questions.empty());
    EXPECT_TRUE(user.questions.back().text.starts_with(single ? kCorrupt : test::kMultiWrongVolume))
        << user.questions.back().text;
    EXPECT_TRUE(fs::is_empty(tmp.File("r")));

    const TSetCheck check = CheckVolumeSet(platform::SystemFileSystem(), first, {});
    EXPECT_FALSE(check.Restorable());
    ASSERT_GE(check.volumes.size(), 2u);
    EXPECT_EQ(check.volumes[1].state, TSeenState::Foreign) << check.volumes[1].reason;
  }
}

}  // namespace
}  // namespace corvelle::engine
