/*
 * Splits a patterned file with the engine's multi-file method and reads both resulting volumes
 * back with the Stat command's reader, so the code that writes the record and the code that reads
 * it are held to each other.
 */
#include <gtest/gtest.h>

#include <locale>

#include "engine/job.h"
#include "inspect/header_reader.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace corvelle::inspect {
namespace {

// The Stat command reads a volume that the multi-file split wrote.
TEST(MultiVolumeStat, ShowsTheSplitsOwnVolumes) {
  test::TempDir dir;
  const std::string source = dir.File("src.bin");
  test::WriteFile(source, test::PatternBytes(5 * 8192 + 9));
  test::ScriptedUser user;
  engine::TSplitJob job = test::MultiSplitJob(source, dir.File("set.vol"), "Custom", 3);
  job.SelectedCount = 2;
  ASSERT_EQ(test::RunJob(job, user).jobState, engine::kJobComplete);

  for (int volume : {1, 2}) {
    TStatInfo info = ReadStatInfo(dir.File("set" + std::to_string(volume) + ".vol"),
                                  platform::SystemFileSystem(), std::locale::classic());
    // The stamp depends on when the test runs, so it is only checked for presence, then cleared so
    // that the whole struct can be compared.
    EXPECT_FALSE(info.timeStamp.empty());
    info.timeStamp.clear();
    EXPECT_EQ(info, (TStatInfo{"src.bin", 5 * 8192 + 9, kMultiFileType, volume, "", ""}));
  }
}

}  // namespace
}  // namespace corvelle::inspect
