// Runs of whole blocks against the block-by-block reference: every job is run
// twice, once with each, and everything a user or a later restore can see
// must be the same: the volumes and the restored file byte for byte, the
// questions in their order, the progress count at each question and at the
// end, the job state, the result code and the floppy pauses.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ranges>

#include "engine/job.h"
#include "tests/engine/block_loops.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/simulated_drive.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

namespace fs = std::filesystem;
using test::ScriptedUser;
using test::SimulatedDrive;
using test::TempDir;

constexpr std::int64_t kBlock = 8192;
// Larger than a floppy, so no pause makes runs of one block; smaller than
// the largest volumes, so that a write fails part way through a run.
constexpr std::int32_t kSmallDisk = 1600000 + 4321;

// What one job left for the user to see.
struct Seen {
  std::int32_t resultCode = -1;
  std::int32_t jobState = -1;
  std::vector<std::string> questions;
  std::vector<int> stepsAtQuestions;
  int steps = 0;
  decltype(ScriptedUser::progressMax) progressMax;
  std::int64_t pausedMs = 0;
  std::map<std::string, std::vector<char>> files;  // "disk/name" or "name" -> bytes
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << "result " << s.resultCode << " state " << s.jobState << " steps " << s.steps << " paused "
      << s.pausedMs << " questions " << s.questions.size() << " at";
  for (int n : s.stepsAtQuestions) *os << ' ' << n;
  *os << " files " << s.files.size() << ':';
  for (const auto& [name, bytes] : s.files) *os << ' ' << name << '=' << bytes.size();
}

// A question may name a file; the two runs work in directories of their own.
Seen Observe(const test::JobOutcome& outcome, const ScriptedUser& user, const std::string& root) {
  Seen seen;
  seen.resultCode = outcome.resultCode;
  seen.jobState = outcome.jobState;
  for (std::string text : user.questions | std::views::transform(&test::Question::text)) {
    for (std::size_t at; (at = text.find(root)) != std::string::npos;)
      text.replace(at, root.size(), "ROOT");
    seen.questions.push_back(text);
  }
  seen.stepsAtQuestions = user.stepsAtQuestions;
  seen.steps = user.steps;
  seen.progressMax = user.progressMax;
  return seen;
}

void AddFiles(Seen& seen, const fs::path& dir, const std::string& prefix) {
  for (const std::string& name : test::FileNames(dir))
    seen.files[prefix + name] = test::ReadFile((dir / name).string());
}

class RunEquivalence : public ::testing::Test {
 protected:
  std::string MakeSource(std::int64_t size) {
    const std::string path = tmp_.File("source.bin");
    test::WriteFile(path, test::PatternBytes(static_cast<std::size_t>(size), 3));
    return path;
  }

  TSplitJob SplitJob(const std::string& output, bool single, std::int32_t blocks) const {
    return test::SplitJob(single ? TMethod::SingleFile : TMethod::MultiFile,
                          tmp_.File("source.bin"), output, "Custom", blocks);
  }

  // Splits into a fresh directory on the real filesystem (where the system
  // copies), or onto a small simulated drive whose disks fill part way
  // through a run; every question is answered OK with an empty disk.
  Seen Split(const std::string& name, bool single, std::int32_t blocks, bool smallDisk,
             const TVolumeLoops* loops) {
    const fs::path root = tmp_.Path() / name;
    fs::create_directories(root / "drive");
    fs::create_directories(root / "shelf");
    SimulatedDrive drive(root / "drive", root / "shelf", kSmallDisk);
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    user.onAnswer = [&](const test::Question&, TAnswer) {
      if (user.questions.size() > 400) user.fallback = TAnswer::Cancel;
      drive.InsertNewDisk();
    };
    const TSplitJob job = SplitJob((root / "drive" / "set.vol").string(), single, blocks);
    const auto outcome = smallDisk ? test::RunJob(job, user, drive, loops)
                                   : test::RunJob(job, user, platform::SystemFileSystem(), loops);
    Seen seen = Observe(outcome, user, root.string());
    seen.pausedMs = drive.PausedMilliseconds();
    const int disks = drive.DiskCount();
    for (int disk = 1; disk <= disks; ++disk) {
      drive.InsertDisk(disk);
      AddFiles(seen, root / "drive", std::to_string(disk) + "/");
    }
    return seen;
  }

  enum class Trouble { None, OutputDiskFills, ReadFails };

  // Restores the set in `volumes` (volume 1's path) into a fresh directory.
  Seen Restore(const std::string& name, const std::string& volume1, bool single, Trouble trouble,
               std::int64_t readBudget, const TVolumeLoops* loops) {
    const fs::path root = tmp_.Path() / name;
    fs::create_directories(root / "drive");
    fs::create_directories(root / "shelf");
    // The volumes stay where they are; reads fail only on the drive.
    std::string picked = volume1;
    if (trouble == Trouble::ReadFails) {
      for (const auto& e : fs::directory_iterator(fs::path(volume1).parent_path()))
        fs::copy_file(e.path(), root / "drive" / e.path().filename());
      picked = (root / "drive" / fs::path(volume1).filename()).string();
    }
    const fs::path out = trouble == Trouble::OutputDiskFills ? root / "drive" : root / "out";
    fs::create_directories(out);
    SimulatedDrive drive(root / "drive", root / "shelf", 2 * 1024 * 1024 + 999);
    if (trouble == Trouble::ReadFails) drive.FailReadsAfter(readBudget);
    const TSplitJob job = test::RestoreJob(single ? TMethod::SingleFile : TMethod::MultiFile,
                                           picked, out.string() + "/");
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    // A volume that can never be read is asked for again and again.
    user.onAnswer = [&](const test::Question&, TAnswer) {
      if (user.questions.size() > 1000) user.fallback = TAnswer::Cancel;
    };
    const auto outcome = trouble == Trouble::None
                             ? test::RunJob(job, user, platform::SystemFileSystem(), loops)
                             : test::RunJob(job, user, drive, loops);
    Seen seen = Observe(outcome, user, root.string());
    if (trouble != Trouble::ReadFails) AddFiles(seen, out, "");
    return seen;
  }

  TempDir tmp_;
};

TEST_F(RunEquivalence, SplitsAndRestoresMatchTheBlockByBlockLoops) {
  const std::int64_t sizes[] = {0, 1, 8191, 8192, 8193, 3 * 1024 * 1024 + 5};
  // Custom counts: for the single-file method VS = count x 8192, so 2 gives
  // volumes of one block, 130 volumes longer than one run, 1000 one volume
  // larger than the source; for the multi-file method VS = (count - 1) x
  // 8192, so 0 gives one block a volume and 129 volumes of 129 blocks.
  struct Method {
    bool single;
    std::vector<std::int32_t> counts;
  };
  const Method methods[] = {{true, {2, 3, 130, 1000}}, {false, {0, 2, 129, 1000}}};
  int job = 0;
  for (const std::int64_t size : sizes) {
    MakeSource(size);
    for (const Method& method : methods) {
      for (const std::int32_t count : method.counts) {
        for (const bool smallDisk : {false, true}) {
          SCOPED_TRACE(testing::Message()
                       << "size " << size << (method.single ? " single" : " multi") << " custom "
                       << count << (smallDisk ? " small disk" : ""));
          const std::string tag = std::to_string(job++);
          const Seen reference =
              Split("ref" + tag, method.single, count, smallDisk, &test::kBlockLoops);
          const Seen runs = Split("run" + tag, method.single, count, smallDisk, nullptr);
          ASSERT_EQ(runs, reference);
          EXPECT_EQ(reference.jobState, kJobComplete);
          if (smallDisk) continue;

          // Restores of the set, without trouble and with the restored file's
          // disk full part way.
          const std::string volume1 =
              (tmp_.Path() / ("run" + tag) / "drive" / (method.single ? "set_#1.vol" : "set1.vol"))
                  .string();
          for (const auto trouble : {Trouble::None, Trouble::OutputDiskFills}) {
            SCOPED_TRACE(trouble == Trouble::None ? "restore" : "restore onto a disk that fills");
            const Seen restoredReference =
                Restore("rref" + tag + "-" + std::to_string(int(trouble)), volume1, method.single,
                        trouble, 0, &test::kBlockLoops);
            const Seen restored = Restore("rrun" + tag + "-" + std::to_string(int(trouble)),
                                          volume1, method.single, trouble, 0, nullptr);
            ASSERT_EQ(restored, restoredReference);
            if (trouble == Trouble::None) {
              EXPECT_EQ(restored.jobState, kJobComplete);
              EXPECT_EQ(restored.files.at("source.bin"), test::ReadFile(tmp_.File("source.bin")));
            }
          }
        }
      }
    }
  }
}

TEST_F(RunEquivalence, AReadThatFailsPartWayEndsTheRestoreAtTheSamePlace) {
  // Volumes of 130 blocks; reads fail somewhere in the first, at a block
  // boundary of the second, and inside the record of the second.
  const std::int64_t size = 3 * 1024 * 1024 + 5;
  MakeSource(size);
  for (const bool single : {true, false}) {
    const Seen split =
        Split(single ? "single" : "multi", single, single ? 131 : 130, false, nullptr);
    ASSERT_EQ(split.jobState, kJobComplete);
    const std::string volume1 = (tmp_.Path() / (single ? "single" : "multi") / "drive" /
                                 (single ? "set_#1.vol" : "set1.vol"))
                                    .string();
    const std::int64_t volume = 130 * kBlock;
    for (const std::int64_t budget :
         {std::int64_t{5000}, 100 * kBlock + 17, volume + 2 * kBlock, 2 * volume + 20}) {
      SCOPED_TRACE(testing::Message()
                   << (single ? "single" : "multi") << " reads fail after " << budget);
      const std::string tag = std::to_string(single) + "-" + std::to_string(budget);
      const Seen reference =
          Restore("fref" + tag, volume1, single, Trouble::ReadFails, budget, &test::kBlockLoops);
      const Seen runs = Restore("frun" + tag, volume1, single, Trouble::ReadFails, budget, nullptr);
      EXPECT_EQ(runs, reference);
      EXPECT_NE(runs.jobState, kJobComplete);
    }
  }
}

}  // namespace
}  // namespace corvelle::engine
