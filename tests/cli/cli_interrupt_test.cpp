// corvelle-cli interrupted by a signal: the job stops at its next block, the
// volume it was writing or the restore's temporary goes, closed volumes stay
// whole, and the program says what was kept and exits 3.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/volume_format.h"
#include "platform/files.h"
#include "tests/cli/cli_process.h"
#include "tests/support/temp_dir.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSize = 64 * 1024 * 1024;

// The volumes in `dir`: numbers 1 to N without a gap, each with its record.
int WholeVolumes(const fs::path& dir) {
  const auto names = FileNames(dir);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string name = "s_#" + std::to_string(i + 1) + ".vol";
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    auto file = platform::SystemFileSystem().OpenRead((dir / name).string());
    if (!file) continue;
    const engine::TRecordRead read = engine::ReadVolumeRecord(*file);
    EXPECT_EQ(read.status, engine::TRecordStatus::Ok) << name;
    EXPECT_EQ(read.record.Field(5), std::to_string(i + 1)) << name;
  }
  return static_cast<int>(names.size());
}

std::function<void(int)> InterruptAfter(std::chrono::milliseconds delay, int signal) {
  return [=](int pid) {
    std::this_thread::sleep_for(delay);
    ::kill(pid, signal);
  };
}

TEST(CliInterrupt, ASignalStopsAtTheNextBlockAndKeepsWhatIsWhole) {
  TempDir dir;
  fs::create_directories(dir.Path() / "set");
  const std::string source = dir.File("s.bin");
  const std::vector<char> bytes = PatternBytes(kSize, 5);
  WriteFile(source, bytes);
  // A whole set to restore from.
  ASSERT_EQ(RunCli({"split", source, dir.File("set") + "/", "--size", "custom", "--blocks", "200"})
                .status,
            0);

  std::mt19937 random(11);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  int stops = 0;
  for (int run = 0; run < 6; ++run) {
    const bool split = run % 2 == 0;
    const int signal = signals[run % 3];
    const auto delay =
        std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 120)(random));
    SCOPED_TRACE(testing::Message() << (split ? "split" : "restore") << " signal " << signal
                                    << " after " << delay.count() << " ms");
    fs::remove_all(dir.Path() / "out");
    fs::create_directories(dir.Path() / "out");
    const std::string out = dir.File("out") + "/";
    const CliResult r = split
                            ? RunCli({"split", source, out, "--size", "custom", "--blocks", "200"},
                                     "", {}, InterruptAfter(delay, signal))
                            : RunCli({"restore", dir.File("set/s_#1.vol"), out}, "", {},
                                     InterruptAfter(delay, signal));
    ASSERT_FALSE(r.timedOut);
    if (r.signal != 0) {
      // Before the job started, or once it had ended, the signal's own action
      // holds: nothing was written, or all of it.
      if (fs::is_empty(dir.Path() / "out")) continue;
      if (split) {
        const auto names = FileNames(dir.Path() / "set");
        EXPECT_EQ(FileNames(dir.Path() / "out"), names);
        for (const std::string& name : names)
          EXPECT_EQ(ReadFile(out + name), ReadFile(dir.File("set/" + name))) << name;
      } else {
        EXPECT_EQ(FileNames(dir.Path() / "out"), std::vector<std::string>{"s.bin"});
        EXPECT_EQ(ReadFile(out + "s.bin"), bytes);
      }
      continue;
    }
    if (r.status == 0) {
      // Done before the signal came.
      if (!split) {
        EXPECT_EQ(ReadFile(out + "s.bin"), bytes);
      }
      continue;
    }
    ++stops;
    EXPECT_EQ(r.status, 3) << r.err;
    if (split) {
      const int kept = WholeVolumes(dir.Path() / "out");
      const std::string set = "'" + out + "s.vol'";
      const std::string said = kept == 1   ? "stopped: volume 1 of " + set + " is complete"
                               : kept == 0 ? "stopped: no volume of " + set + " is complete"
                                           : "stopped: volumes 1 to " + std::to_string(kept) +
                                                 " of " + set + " are complete";
      EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    } else {
      // No restored file, no temporary.
      EXPECT_TRUE(fs::is_empty(dir.Path() / "out")) << FileNames(dir.Path() / "out").size();
      EXPECT_NE(r.err.find("stopped: nothing was restored to '" + out + "'"), std::string::npos)
          << r.err;
    }
  }
  EXPECT_GT(stops, 0) << "no run was stopped part way; the delays are too long for this machine";
}

TEST(CliInterrupt, AKilledRestoreLeavesNoRestoredNameAndTheNextOneCompletes) {
  TempDir dir;
  fs::create_directories(dir.Path() / "set");
  fs::create_directories(dir.Path() / "out");
  const std::string source = dir.File("s.bin");
  const std::vector<char> bytes = PatternBytes(kSize / 4, 6);
  WriteFile(source, bytes);
  ASSERT_EQ(RunCli({"split", source, dir.File("set") + "/", "--size", "custom", "--blocks", "200"})
                .status,
            0);
  const std::string restored = dir.File("out/s.bin");
  std::mt19937 random(5);
  for (int run = 0; run < 3; ++run) {
    const auto delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 60)(random));
    SCOPED_TRACE(delay.count());
    const CliResult killed = RunCli({"restore", dir.File("set/s_#1.vol"), dir.File("out")}, "", {},
                                    InterruptAfter(delay, SIGKILL));
    // The name appears only with the whole file (a kill can come after the
    // file took its name, before the program ended); a temporary may be left.
    if (killed.status == 0 || fs::exists(restored)) {
      EXPECT_EQ(ReadFile(restored), bytes);
      fs::remove(restored);
      continue;
    }
    // The next run, in secure mode, is not stopped by what the killed one left.
    const CliResult next = RunCli({"restore", dir.File("set/s_#1.vol"), dir.File("out")});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(ReadFile(restored), bytes);
    EXPECT_EQ(FileNames(dir.Path() / "out"), std::vector<std::string>{"s.bin"});
    fs::remove(restored);
  }
}

TEST(CliInterrupt, ASecondInterruptEndsAtOnce) {
  TempDir dir;
  fs::create_directories(dir.Path() / "out");
  const std::string source = dir.File("s.bin");
  WriteFile(source, PatternBytes(kSize, 4));
  const CliResult r =
      RunCli({"split", source, dir.File("out") + "/", "--size", "custom", "--blocks", "200"}, "",
             {}, [](int pid) {
               std::this_thread::sleep_for(std::chrono::milliseconds(20));
               ::kill(pid, SIGINT);
               ::kill(pid, SIGINT);
             });
  EXPECT_FALSE(r.timedOut);
  // Either the first signal was still taken as the job's stop (3), or the
  // second ended the program as SIGINT does.
  EXPECT_TRUE(r.status == 3 || r.signal == SIGINT || r.status == 0) << r.status << " " << r.signal;
}

}  // namespace
}  // namespace corvelle::test
