// A split continued at volume N on removable media (--resume-at): volumes 1
// to N-1 are on earlier disks and are not read, yet the checksum list on the
// last disk names every volume with the sum an uninterrupted split gives, and
// the recovery volumes after the last data volume are the same too.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/job.h"
#include "tests/support/job_builders.h"
#include "tests/support/scripted_host.h"
#include "tests/support/simulated_drive.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

using test::ScriptedUser;
using test::SimulatedDrive;
using test::TempDir;
namespace fs = std::filesystem;

constexpr std::int64_t kFloppy = 1457664;

// Every file of every disk, by disk and name, read back through the drive.
std::map<std::string, std::vector<char>> DiskContents(SimulatedDrive& drive, const fs::path& root) {
  std::map<std::string, std::vector<char>> files;
  const int disks = drive.DiskCount();
  for (int d = 1; d <= disks; ++d) {
    drive.InsertDisk(d);
    for (const std::string& name : drive.FilesOnDisk(d))
      files[name] = test::ReadFile((root / name).string());
  }
  return files;
}

TEST(ResumeAt, TheDisksFromVolumeNAndTheListAreThoseOfAnUninterruptedSplit) {
  {
    TempDir dir;
    const std::string source = dir.File("big.bin");
    test::WriteFile(source, test::PatternBytes(4 * 1441792 + 300000, 6));
    TSplitJob job = test::SplitJob(TMethod::SingleFile, source, "", "1.4 MB");
    job.Checksum = TChecksumKind::Sha256;
    job.Recovery = {2, false};

    std::map<std::string, std::vector<char>> whole, resumed;
    for (const std::int64_t resumeAt : {std::int64_t{0}, std::int64_t{3}}) {
      const fs::path root = dir.Path() / ("drive" + std::to_string(resumeAt));
      fs::create_directories(root);
      fs::create_directories(dir.Path() / ("shelf" + std::to_string(resumeAt)));
      SimulatedDrive drive(root, dir.Path() / ("shelf" + std::to_string(resumeAt)), kFloppy);
      drive.SetRemovable(true);
      job.OutputPath = (root / "big.vol").string();
      job.ResumeAt = resumeAt;
      ScriptedUser user;
      user.fallback = TAnswer::Ok;
      user.onAnswer = [&](const test::Question&, TAnswer a) {
        if (a == TAnswer::Ok) drive.InsertNewDisk();
      };
      const auto outcome = test::RunJob(job, user, drive);
      ASSERT_EQ(outcome.resultCode, kResultNone) << outcome.failureText;
      ASSERT_EQ(outcome.jobState, kJobComplete);
      (resumeAt == 0 ? whole : resumed) = DiskContents(drive, root);
    }
    // The resumed run wrote volumes 3 on, and the same list.
    ASSERT_FALSE(resumed.empty());
    for (const auto& [name, bytes] : resumed) {
      ASSERT_TRUE(whole.count(name)) << name;
      EXPECT_TRUE(whole[name] == bytes) << name;
    }
    EXPECT_FALSE(resumed.count("big_#2.vol"));
    EXPECT_TRUE(resumed.count("big_#3.vol"));
    EXPECT_TRUE(resumed.count("big.sha256"));
    EXPECT_TRUE(resumed.count("big_#R2-rec.vol"));
  }
}

}  // namespace
}  // namespace corvelle::engine
