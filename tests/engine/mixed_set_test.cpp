// Volumes of two splits of one file name and size, but of two versions of
// the file, are never joined into one.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/job.h"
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
      TSplitJob job = test::MultiSplitJob(source, tmp.File(std::string(d) + "/data.vol"), "Custom",
                                          c.single ? 2 : 1);  // one block a volume
      if (c.single) job.MethodText = "Single-File";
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
    TSplitJob restore =
        test::MultiRestoreJob(tmp.File("mix/data" + mark + "1.vol"), tmp.File("r") + "/");
    if (c.single) restore.MethodText = "Single-File";
    const auto outcome = test::RunJob(restore, user);
    EXPECT_NE(outcome.jobState, kJobComplete);
    ASSERT_FALSE(user.questions.empty());
    EXPECT_TRUE(
        user.questions.back().text.starts_with(c.single ? kCorrupt : test::kMultiWrongVolume))
        << user.questions.back().text;
    EXPECT_TRUE(fs::is_empty(tmp.File("r")));
  }
}

}  // namespace
}  // namespace corvelle::engine
