// corvelle-cli split --resume: a split stopped anywhere, continued, gives
// the set one uninterrupted split gives, byte for byte; a source that
// changed since is refused, saying what changed.
#include <signal.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "tests/cli/cli_process.h"
#include "tests/support/german_locale.h"
#include "tests/support/temp_dir.h"

namespace corvelle::test {
namespace {

namespace fs = std::filesystem;

// The names are compared first, so a missing or extra file ends the comparison before any file is
// opened. A failed ASSERT leaves this helper only, not the test that called it.
void ExpectSameFiles(const fs::path& a, const fs::path& b) {
  const auto names = FileNames(a);
  ASSERT_EQ(names, FileNames(b));
  for (const std::string& name : names)
    EXPECT_TRUE(ReadFile((a / name).string()) == ReadFile((b / name).string())) << name;
}

// A source, and the set an uninterrupted split makes of it in "whole/".
struct Resumable {
  // The source is 12 * 1024 * 1024 + 777 = 12583689 bytes, or 1536 blocks of 8192 and 777 bytes
  // more. The size options decide how many volumes that makes: 39 at 40 blocks each, 16 at 100, 4
  // at 400.
  explicit Resumable(std::vector<std::string> sizeOptions) : options(std::move(sizeOptions)) {
    WriteFile(source, PatternBytes(12 * 1024 * 1024 + 777, 8));
    fs::create_directories(dir.Path() / "whole");
    EXPECT_EQ(Split(dir.File("whole") + "/").status, 0);
  }
  // Each run uses the same source and size options, which is what makes its output comparable with
  // "whole/". `more` goes last and adds what a single run needs, such as --resume.
  CliResult Split(const std::string& out, std::vector<std::string> more = {},
                  const std::function<void(int)>& meanwhile = {}) {
    std::vector<std::string> args{"split", source, out, "-q"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), more.begin(), more.end());
    return RunCli(args, "", {}, meanwhile);
  }
  // Declared before `source`, whose initializer calls dir.File: members are initialized in the
  // order of their declaration.
  TempDir dir;
  std::string source = dir.File("s.bin");
  std::vector<std::string> options;
};

// Each round interrupts a split at some volume, resumes it in the same folder and compares the
// result with "whole/". The fixed seed repeats the same volume numbers, though the exact moment of
// the signal still varies. With 39 volumes in all, a stop at volume 30 or earlier leaves work to
// resume.
TEST(CliResume, ASplitStoppedAnywhereAndResumedIsTheUninterruptedSet) {
  std::mt19937 random(23);
  const std::vector<std::string> methods[] = {{"-s", "custom", "-b", "40"},
                                              {"-m", "multi", "-s", "custom", "-b", "40"}};
  int stops = 0;
  for (const auto& method : methods) {
    Resumable set(method);
    for (int run = 0; run < 3; ++run) {
      // Stopped once volume N is being written.
      const int n = std::uniform_int_distribution<int>(2, 30)(random);
      const bool multi = method.front() == "-m";
      SCOPED_TRACE(testing::Message()
                   << (multi ? "multi" : "single") << ", SIGINT at volume " << n);
      const std::string out = set.dir.File("out" + std::to_string(run)) + "/";
      fs::create_directories(out);
      const std::string watched = out + (multi ? "s" : "s_#") + std::to_string(n) + ".vol";
      const CliResult stopped = set.Split(out, {}, [&](int pid) {
        // The wait is bounded, 20000 sleeps of 100 microseconds, so a volume that never appears
        // cannot hang the test; the signal is sent regardless.
        for (int i = 0; i < 20000 && !fs::exists(watched); ++i)
          std::this_thread::sleep_for(std::chrono::microseconds(100));
        ::kill(pid, SIGINT);
      });
      ASSERT_FALSE(stopped.timedOut);
      // Status 3 means the signal stopped the split. A split that finished before the signal is
      // not counted, yet resuming its complete set must succeed as well.
      if (stopped.status == 3) ++stops;
      // Volume 1 was whole before volume N began: it is kept, not written
      // again (a second link holds its inode, so a new file cannot reuse it).
      const std::string first = out + (multi ? "s1.vol" : "s_#1.vol");
      // Kept outside the output folder, or the extra name would fail the comparison with "whole/".
      const std::string held = set.dir.File("held" + std::to_string(run));
      fs::create_hard_link(first, held);
      const CliResult resumed = set.Split(out, {"--resume"});
      ASSERT_EQ(resumed.status, 0) << resumed.err;
      ExpectSameFiles(set.dir.Path() / "whole", out);
      EXPECT_TRUE(fs::equivalent(first, held));
    }
  }
  // Without this the test could pass with no split ever interrupted.
  EXPECT_GT(stops, 0);  // some signals came while the split ran
}

TEST(CliResume, VolumesThatAreNotWholeAreReplaced) {
  Resumable set({"-s", "custom", "-b", "100"});
  const std::string out = set.dir.File("out") + "/";
  fs::copy(set.dir.Path() / "whole", set.dir.Path() / "out");
  // A finished split leaves this checksum list and a stopped one does not, so removing it makes
  // the copy look stopped.
  fs::remove(out + "s.xxh128");
  // A volume cut short by a killed run, one with a changed byte, a gap.
  fs::resize_file(out + "s_#3.vol", 5000);
  // Volume 5 holds 819200 bytes of data, so a byte 100000 from its end is data, not record. Size
  // and record stay right, and only reading the contents can reveal the change.
  FlipByteFromEnd(out + "s_#5.vol", 100000);
  fs::remove(out + "s_#6.vol");
  const CliResult resumed = set.Split(out, {"--resume"});
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  ExpectSameFiles(set.dir.Path() / "whole", out);
}

// Of four volumes the first two stay, hence "up to volume 2" in the message. The split is run
// without --resume: it must refuse with status 1 and name the option that would continue.
TEST(CliResume, ASecureSplitOverAStoppedSetSaysHowToGoOn) {
  Resumable set({"-s", "custom", "-b", "400"});
  const std::string out = set.dir.File("whole") + "/";
  for (const char* name : {"s_#3.vol", "s_#4.vol", "s.xxh128"}) fs::remove(out + name);
  const CliResult r = set.Split(out);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("corvelle-cli: the destination holds a stopped split of this source, up to "
                       "volume 2: --resume continues it\n"),
            std::string::npos)
      << r.err;
  if (TGermanLocale::Available()) {
    TGermanLocale locale;
    const CliResult german = set.Split(out);
    EXPECT_NE(german.err.find("das Ziel enthält ein angehaltenes Teilen dieser Quelle, bis Volume "
                              "2: --resume setzt es fort"),
              std::string::npos)
        << german.err;
  }
  // A complete set has nothing to go on with.
  const std::string complete = set.dir.File("complete") + "/";
  fs::create_directories(complete);
  ASSERT_EQ(set.Split(complete).status, 0);
  // A second split over a complete set is refused too, but must not suggest --resume.
  const CliResult again = set.Split(complete);
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err.find("--resume"), std::string::npos) << again.err;
}

// Each case changes one thing between the split and the resume, and the message must name that
// very thing.
TEST(CliResume, ASourceThatChangedIsRefusedSayingWhat) {
  struct Case {
    const char* what;
    std::function<void(Resumable&)> change;
    std::vector<std::string> more;
    std::string message;
  };
  const Case cases[] = {
      {"size",
       [](Resumable& r) { WriteFile(r.source, PatternBytes(1000, 8)); },
       {},
       "its size changed from 12583689 to 1000 bytes"},
      {"age",
       [](Resumable& r) {
         // Sets the modification time two hours back and leaves the bytes alone, so the age is the
         // only difference.
         const struct utimbuf times { 0, std::time(nullptr) - 7200 };
         ::utime(r.source.c_str(), &times);
       },
       {},
       "it was written again"},
      {"name",
       [](Resumable&) {},
       {"--name", "other.bin"},
       "its name changed: the set names \"s.bin\", the source \"other.bin\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Resumable set({"-s", "custom", "-b", "400"});
    const std::string out = set.dir.File("whole") + "/";
    // Gives the resume something to write. That volume 4 is still absent at the end shows the
    // refusal came before any writing to it.
    fs::remove(out + "s_#4.vol");
    c.change(set);
    std::vector<std::string> more = c.more;
    more.push_back("--resume");
    const CliResult r = set.Split(out, more);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out + "s_#4.vol"));
  }
}

}  // namespace
}  // namespace corvelle::test
