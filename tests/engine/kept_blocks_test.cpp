// Only a block that stays counts as kept: on a volume closed with its record,
// or in a restored file. A host that answers by itself (corvelle-cli --yes)
// goes on only while the count grows, so a disk that takes a block but not
// the record after it cannot keep a job asking for ever.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/job.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/simulated_drive.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

using test::ScriptedUser;
using test::TempDir;
namespace fs = std::filesystem;

constexpr std::int64_t kBlock = 8192;

TEST(KeptBlocks, AVolumeRemovedAgainKeepsNothing) {
  struct Case {
    const char* what;
    bool single;
    std::int32_t capacity;  // of every disk
    bool newDiskOnAnswer;   // the user changes disks, else the same full disk stays
    bool grows;             // the count grows from question to question
  };
  const Case cases[] = {
      // A block fits, its record does not: the volume goes again.
      {"multi, room for a block alone", false, static_cast<std::int32_t>(kBlock + 10), true, false},
      // Room for a block and its record: every disk keeps one (the single-file
      // method cuts its volume back to the block before the record).
      {"single, room for two blocks", true, static_cast<std::int32_t>(2 * kBlock + 10), true, true},
      {"multi, room for a block and its record", false, static_cast<std::int32_t>(kBlock + 100),
       true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directories(dir.Path() / "drive");
    fs::create_directories(dir.Path() / "shelf");
    test::SimulatedDrive drive(dir.Path() / "drive", dir.Path() / "shelf", c.capacity);
    const std::string source = dir.File("src.bin");
    test::WriteFile(source, test::PatternBytes(20 * kBlock));
    TSplitJob job = test::SplitJob(test::MethodOf(c.single), source, dir.File("drive/s.vol"),
                                   "Custom", c.single ? 3 : 1);

    ScriptedUser user;
    user.answers.assign(6, TAnswer::Ok);
    std::vector<std::int64_t> kept;
    user.onAnswer = [&](const test::Question&, TAnswer) {
      kept.push_back(user.shared->BlocksKept);
      if (c.newDiskOnAnswer) drive.InsertNewDisk();
    };
    test::RunJob(job, user, drive);
    ASSERT_EQ(kept.size(), 7u);
    for (std::size_t i = 1; i < kept.size(); ++i) {
      SCOPED_TRACE(i);
      if (c.grows)
        EXPECT_GT(kept[i], kept[i - 1]);
      else
        EXPECT_EQ(kept[i], 0);
    }
    EXPECT_GT(user.steps, 0) << "blocks were read and written all the same";
  }
}

}  // namespace
}  // namespace corvelle::engine
