// Disk-full runs on a real, small filesystem. They need root (to mount a
// tmpfs) and skip cleanly without it.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "engine/job.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/mounted_disk.h"
#include "tests/support/recording_system.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

namespace fs = std::filesystem;
using test::ScriptedUser;
using test::TempDir;

class RealDiskFull : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_.emplace(test::MountedDisk::Tmpfs(Disk(), "256k"));
    if (!disk_->Mounted()) GTEST_SKIP() << disk_->Why();
  }
  std::string Disk() const { return tmp_.Dir() + "disk"; }

  // Splits onto the small disk; at each disk-full question the volumes are
  // carried off to `shelf` and the same disk goes back in, emptied.
  void SplitAndRestore(std::size_t size, std::size_t fillerBytes) {
    const std::string shelf = tmp_.Dir() + "shelf/";
    fs::create_directories(shelf);
    fs::create_directories(tmp_.Dir() + "back");
    const std::string source = tmp_.File("source.bin");
    test::WriteFile(source, test::PatternBytes(size, 9));
    if (fillerBytes) test::WriteFile(Disk() + "/filler", std::string(fillerBytes, 'f'));
    const auto carryOff = [&] {
      for (const auto& e : fs::directory_iterator(Disk()))
        if (e.path().filename() != "filler") {
          fs::copy_file(e.path(), shelf + e.path().filename().string());
          fs::remove(e.path());
        }
    };

    const TSplitJob split =
        test::SplitJob(TMethod::SingleFile, source, Disk() + "/source.vol", "Automatic");
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    int disks = 1;
    user.onAnswer = [&](const test::Question&, TAnswer) {
      ASSERT_LT(++disks, 40) << "the split must end";
      carryOff();
    };
    // A disk this small gets the floppy pause after every block: counted, not waited.
    test::RecordingSystem system;
    const auto outcome = test::RunJob(split, user, system);
    EXPECT_GE(system.pauses, user.steps) << "a pause after every block read";
    EXPECT_GT(user.steps, 0);
    ASSERT_EQ(outcome.resultCode, kResultNone);
    ASSERT_EQ(outcome.jobState, kJobComplete);
    carryOff();
    EXPECT_GT(disks, 2) << "the source does not fit on one disk";

    const TSplitJob restore =
        test::RestoreJob(TMethod::SingleFile, shelf + "source_#1.vol", tmp_.Dir() + "back/");
    ScriptedUser restoreUser;
    EXPECT_EQ(test::RunJob(restore, restoreUser).jobState, kJobComplete);
    EXPECT_EQ(test::ReadFile(tmp_.File("back/source.bin")), test::ReadFile(source));
  }

  TempDir tmp_;
  std::optional<test::MountedDisk> disk_;  // unmounted before tmp_ goes
};

TEST_F(RealDiskFull, VolumesFillEachDiskAndRestoreExactly) { SplitAndRestore(700000, 0); }

TEST_F(RealDiskFull, WritesThatFailPartWayAreCutBack) {
  // The filler leaves an odd amount of room, so a block write ends short.
  SplitAndRestore(700000, 5 * 4096 + 100);
}

// A restore sets aside room for the whole file when it starts. Whatever way
// it ends, the disk keeps no more than the file it names: all of it when
// complete, nothing when it failed or was cancelled.
TEST_F(RealDiskFull, ARestoreGivesBackTheRoomItSetAsideAndDidNotUse) {
  const auto freeBytes = [&] {
    struct statvfs st {};
    EXPECT_EQ(::statvfs(Disk().c_str(), &st), 0);
    return static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize);
  };
  const std::int64_t empty = freeBytes();
  struct Case {
    const char* what;
    bool single;
    std::size_t size;        // of the source; the disk has 256 KiB
    bool lastVolumeMissing;  // and the user cancels the question for it
    bool completes;
  };
  const Case cases[] = {
      {"fits, single", true, 150000, false, true},
      {"fits, multi", false, 150000, false, true},
      {"too big: the disk fills", true, 400000, false, false},
      {"too big: the disk fills, multi", false, 400000, false, false},
      {"the last volume never comes", true, 150000, true, false},
      {"the last volume never comes, multi", false, 150000, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string set = tmp_.Dir() + "set/";
    fs::remove_all(set);
    fs::create_directories(set);
    const std::string source = tmp_.File("source.bin");
    const auto bytes = test::PatternBytes(c.size, 3);
    test::WriteFile(source, bytes);
    const TSplitJob split =
        test::SplitJob(test::MethodOf(c.single), source, set + "source.vol", "Custom", 8);
    ScriptedUser splitter;
    ASSERT_EQ(test::RunJob(split, splitter).jobState, kJobComplete);
    std::vector<fs::path> volumes;
    for (const auto& e : fs::directory_iterator(set))
      if (e.path().extension() == ".vol") volumes.push_back(e.path());
    ASSERT_GT(volumes.size(), 2u);
    const std::string first = set + (c.single ? "source_#1.vol" : "source1.vol");
    if (c.lastVolumeMissing)
      fs::remove(set + (c.single ? "source_#" : "source") + std::to_string(volumes.size()) +
                 ".vol");

    const TSplitJob restore = test::RestoreJob(test::MethodOf(c.single), first, Disk() + "/");
    ScriptedUser user;
    // Go on without room and at every next-volume question (the multi-file
    // restore asks after each volume), until the missing one: Cancel then.
    user.fallback = TAnswer::Ok;
    if (c.lastVolumeMissing) {
      user.answers.assign(volumes.size() - 1, TAnswer::Ok);
      user.fallback = TAnswer::Cancel;
    }
    const auto outcome = test::RunJob(restore, user);
    const std::string restored = Disk() + "/source.bin";
    if (c.completes) {
      ASSERT_EQ(outcome.jobState, kJobComplete);
      EXPECT_EQ(test::ReadFile(restored), bytes);
      struct stat st {};
      ASSERT_EQ(::stat(restored.c_str(), &st), 0);
      EXPECT_LE(static_cast<std::int64_t>(st.st_blocks) * 512,
                static_cast<std::int64_t>(c.size + 4095) / 4096 * 4096)
          << "no room kept past the file's end";
      fs::remove(restored);
    } else {
      EXPECT_NE(outcome.jobState, kJobComplete);
      if (!c.lastVolumeMissing) {
        EXPECT_EQ(outcome.resultCode, kResultRestoreFailed);
      }
    }
    EXPECT_TRUE(fs::is_empty(Disk())) << "no file and no temporary left";
    EXPECT_EQ(freeBytes(), empty);
  }
}

// A destination that cannot take a file at all is an error naming the file
// and the system's reason; the disk-full question is for a full disk.
TEST(ReadOnlyDestination, IsAnErrorNamingTheFileNotTheDiskFullQuestion) {
  TempDir tmp;
  const std::string dest = tmp.Dir() + "dest";
  fs::create_directories(dest);
  const bool root = ::geteuid() == 0;
  std::string reason;
  bool mounted = false;
  if (root) {
    // A read-only filesystem; root passes every directory's mode.
    mounted = ::mount("corvelle-test", dest.c_str(), "tmpfs", MS_RDONLY, "size=256k") == 0;
    if (!mounted) GTEST_SKIP() << "cannot mount a tmpfs here";
    reason = "Read-only file system";
  } else {
    fs::permissions(dest, fs::perms::owner_read | fs::perms::owner_exec);
    reason = "Permission denied";
  }
  const std::string source = tmp.File("s.bin");
  test::WriteFile(source, test::PatternBytes(30000, 4));
  fs::create_directories(tmp.Dir() + "set");
  ScriptedUser splitter;
  ASSERT_EQ(
      test::RunJob(test::MultiSplitJob(source, tmp.Dir() + "set/s.vol", "Automatic"), splitter)
          .jobState,
      kJobComplete);

  struct Case {
    const char* what;
    bool split;
    const char* method;
    std::string message;
  };
  const Case cases[] = {
      {"single split", true, "Single-File",
       "The volume " + dest + "/s_#1.vol cannot be created: " + reason + ".\n\rSplit canceled."},
      {"multi split", true, "",
       "The volume " + dest + "/s1.vol cannot be created: " + reason + ".\n\rSplit canceled."},
      {"multi restore", false, "",
       "The restored file " + dest + "/s.bin cannot be created: " + reason +
           ".\n\rRestore canceled."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSplitJob job = c.split ? test::MultiSplitJob(source, dest + "/s.vol", "Automatic")
                            : test::MultiRestoreJob(tmp.Dir() + "set/s1.vol", dest + "/");
    job.MethodText = c.method;
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    const auto outcome = test::RunJob(job, user);
    EXPECT_EQ(outcome.resultCode, c.split ? kResultSplitFailed : kResultRestoreFailed);
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].kind, TAskKind::Error);
    EXPECT_EQ(user.questions[0].text, c.message);
  }
  if (mounted) ::umount(dest.c_str());
  fs::permissions(dest, fs::perms::owner_all);
}

}  // namespace
}  // namespace corvelle::engine
