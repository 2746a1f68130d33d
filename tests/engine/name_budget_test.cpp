// The source name is fitted to the record once, before volume 1, for the
// largest volume number the set can reach: a set never fails late because a
// record with one more digit does not fit.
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
using test::TempDir;
namespace fs = std::filesystem;

constexpr std::int64_t kBlock = 8192;

TEST(NameBudget, SmallDisksTakeTheSetPastVolume99) {
  struct Case {
    const char* what;
    const char* method;
    const char* size;
    std::int32_t blocks;
  };
  // Both plan a single volume; every disk takes two blocks.
  const Case cases[] = {{"single, custom 201", "Single-File", "Custom", 201},
                        {"multi, automatic", "", "Automatic", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directories(dir.Path() / "drive");
    fs::create_directories(dir.Path() / "shelf");
    test::SimulatedDrive drive(dir.Path() / "drive", dir.Path() / "shelf",
                               static_cast<std::int32_t>(2 * kBlock + 100));
    // A 33-character name: longer than either record has room for with a
    // three-digit volume number, not longer than a one-volume plan allowed.
    const std::string source = dir.File("abcdefghijklmnopqrstuvwxyz012.bin");
    test::WriteFile(source, test::PatternBytes(static_cast<std::size_t>(200 * kBlock + 5)));
    TSplitJob job = test::MultiSplitJob(source, dir.File("drive/s.vol"), c.size, c.blocks);
    job.MethodText = c.method;

    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    user.onAnswer = [&](const test::Question& q, TAnswer) {
      if (q.text.find("can record the name") == std::string::npos) drive.InsertNewDisk();
    };
    const auto outcome = test::RunJob(job, user, drive);
    EXPECT_EQ(outcome.resultCode, kResultNone);
    ASSERT_EQ(outcome.jobState, kJobComplete);
    // The name was shortened once, at the start, and never again.
    ASSERT_FALSE(user.questions.empty());
    EXPECT_NE(user.questions[0].text.find("can record the name"), std::string::npos);
    ASSERT_GE(drive.DiskCount(), 100);
    std::string recorded;
    for (int disk = 1; disk <= drive.DiskCount(); ++disk) {
      drive.InsertDisk(disk);
      const auto names = drive.FilesOnDisk(disk);
      ASSERT_EQ(names.size(), 1u) << disk;
      const test::MultiVolume volume = test::ReadMultiVolume(dir.File("drive/" + names[0]));
      EXPECT_EQ(volume.record.Field(5), std::to_string(disk));
      if (disk == 1) recorded = volume.record.Field(6);
      EXPECT_EQ(volume.record.Field(6), recorded);
    }
  }
}

}  // namespace
}  // namespace corvelle::engine
