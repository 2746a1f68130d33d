// A real round trip of a 1 GiB source with recovery volumes: split into
// 100 MiB volumes with two recovery volumes, two data volumes deleted, and
// the restore rebuilds them and gives back the source exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/checksum.h"
#include "engine/job.h"
#include "engine/recovery/recovery_format.h"
#include "engine/volume_format.h"
#include "tests/support/job_builders.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

namespace fs = std::filesystem;

// Hashes through a 1 MiB buffer, so the 1 GiB files are never held in memory whole. A failure
// comes back as text in parentheses, which then shows up in the failed comparison.
std::string Checksum(const std::string& path) {
  auto file = platform::SystemFileSystem().OpenRead(path);
  if (!file) return "(cannot open " + path + ")";
  std::vector<char> buffer(1 << 20);
  return HashWholeFile(*file, TChecksumKind::Xxh128, buffer.data(), buffer.size())
      .value_or("(unreadable)");
}

TEST(RecoveryLarge, OneGibWithTwoVolumesDeletedIsRestoredExactly) {
  test::TempDir dir;
  const std::string source = dir.File("big.bin");
  {
    // The inner scope closes the stream, so the last buffered bytes are on file before the split
    // reads the source.
    std::ofstream out(source, std::ios::binary);
    // The fixed seed gives the same source on each run, and random words make a misplaced or
    // wrongly rebuilt block change the checksum.
    std::mt19937_64 random(21);
    std::vector<std::uint64_t> chunk(1 << 17);  // 1 MiB
    for (int n = 0; n < 1024; ++n) {
      for (auto& word : chunk) word = random();
      out.write(reinterpret_cast<const char*>(chunk.data()),
                static_cast<std::streamsize>(chunk.size() * sizeof(std::uint64_t)));
    }
    ASSERT_TRUE(out.good());
  }
  fs::create_directories(dir.Path() / "set");
  fs::create_directories(dir.Path() / "dest");
  const std::string output = dir.File("set/big.vol");

  // 100 MiB of data in each volume.
  TSplitJob split = test::SplitJob(TMethod::SingleFile, source, output, "Custom", 12801);
  split.Checksum = TChecksumKind::Xxh128;
  split.Recovery = {2, false};
  test::ScriptedUser user;
  ASSERT_EQ(test::RunJob(split, user).jobState, kJobComplete);
  // 1024 MiB at 100 MiB a volume is 10.24 volumes, so the eleventh is the last and holds the
  // remaining 24 MiB.
  ASSERT_TRUE(fs::exists(VolumeFileName(output, 11, TMethod::SingleFile)));
  ASSERT_TRUE(fs::exists(RecoveryVolumeName(output, 2)));

  // Two lost volumes use up both recovery volumes; a third loss could not be rebuilt. Volume 1
  // stays because the restore is started from it.
  fs::remove(VolumeFileName(output, 3, TMethod::SingleFile));
  fs::remove(VolumeFileName(output, 8, TMethod::SingleFile));
  const TSplitJob restore = test::RestoreJob(
      TMethod::SingleFile, VolumeFileName(output, 1, TMethod::SingleFile), dir.Dir() + "dest/");
  test::ScriptedUser restoring;
  const test::JobOutcome outcome = test::RunJob(restore, restoring);
  ASSERT_EQ(outcome.jobState, kJobComplete);
  // The checksum alone would not show that the restore went through rebuilding, so the names of
  // the rebuilt volumes are checked as well.
  EXPECT_EQ(outcome.rebuiltVolumes, (std::vector<std::string>{"big_#3.vol", "big_#8.vol"}));
  EXPECT_EQ(Checksum(dir.File("dest/big.bin")), Checksum(source));
  // The rebuilt volumes must not be left beside the restored file.
  EXPECT_EQ(test::FileNames(dir.Path() / "dest"), std::vector<std::string>{"big.bin"});
}

}  // namespace
}  // namespace corvelle::engine
