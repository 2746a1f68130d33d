// A source that changes while it is split: its size is taken once, at the
// start, and every record of the set says that size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/job.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/recording_system.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

using test::ScriptedUser;
using test::TempDir;
namespace fs = std::filesystem;

// The directory entry's size, off by `delta` from what the file holds when
// it is read: as if the file grew (delta < 0) or shrank (delta > 0) after
// the split took its size.
class SizeTakenEarlier final : public test::ForwardingSystem {
 public:
  explicit SizeTakenEarlier(std::int64_t delta) : delta_(delta) {}
  std::int64_t FileSize(const std::string& p) override {
    const std::int64_t size = Real().FileSize(p);
    return size < 0 ? size : size + delta_;
  }

 private:
  std::int64_t delta_;
};

TEST(ChangingSource, TheSetHoldsTheSizeTakenAtTheStartOrTheSplitFails) {
  struct Case {
    const char* method;
    std::int64_t delta;
  };
  const Case cases[] = {{"Single-File", -5000}, {"", -5000}, {"Single-File", -8192}, {"", -8192},
                        {"Single-File", 5000},  {"", 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("method \"") + c.method + "\" delta " + std::to_string(c.delta));
    TempDir dir;
    fs::create_directories(dir.Path() / "vols");
    fs::create_directories(dir.Path() / "back");
    const std::string source = dir.File("data.bin");
    const auto bytes = test::PatternBytes(7 * 8192 + 300, 9);
    test::WriteFile(source, bytes);

    TSplitJob split = test::MultiSplitJob(source, dir.File("vols/data.vol"), "Custom", 3);
    split.MethodText = c.method;
    SizeTakenEarlier system(c.delta);
    ScriptedUser splitter;
    const auto outcome = test::RunJob(split, splitter, system);
    if (c.delta > 0) {
      // Fewer bytes than the records would claim: no set to trust.
      EXPECT_EQ(outcome.resultCode, kResultSplitFailed);
      EXPECT_NE(outcome.jobState, kJobComplete);
      continue;
    }
    ASSERT_EQ(outcome.resultCode, kResultNone);
    ASSERT_EQ(outcome.jobState, kJobComplete);

    // The set restores to the bytes the size covered.
    const std::string first = std::string(c.method).empty() ? "vols/data1.vol" : "vols/data_#1.vol";
    TSplitJob restore = test::MultiRestoreJob(dir.File(first), dir.Dir() + "back/");
    restore.MethodText = c.method;
    ScriptedUser user;
    user.answers = {TAnswer::Ok, TAnswer::Ok};  // the multi-file restore asks after volumes 1 and 2
    const auto restored = test::RunJob(restore, user);
    EXPECT_EQ(restored.resultCode, kResultNone);
    EXPECT_EQ(restored.jobState, kJobComplete);
    EXPECT_EQ(test::ReadFile(dir.File("back/data.bin")),
              std::vector<char>(bytes.begin(), bytes.end() + c.delta));
  }
}

TEST(ChangingSource, ASourceChangedDuringTheSplitFailsIt) {
  struct Case {
    const char* what;
    std::int64_t after;  // bytes the volumes hold when the source changes
    bool grow;           // appended to, else rewritten in place
  };
  const Case cases[] = {{"rewritten in the first volume", 100, false},
                        {"rewritten at its last block", 7 * 8192 + 300, false},
                        {"grown", 3 * 8192, true}};
  for (const char* method : {"Single-File", ""}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("method \"") + method + "\" " + c.what);
      TempDir dir;
      fs::create_directories(dir.Path() / "vols");
      const std::string source = dir.File("data.bin");
      test::WriteFile(source, test::PatternBytes(7 * 8192 + 300, 9));
      // Once, on the worker, when the volumes have taken `after` bytes.
      bool changed = false;
      test::WatchWrites system([&](std::int64_t written) {
        if (changed || written < c.after) return;
        changed = true;
        std::fstream f(source, std::ios::in | std::ios::out | std::ios::binary);
        if (c.grow) f.seekp(0, std::ios::end);
        f.write("changed", 7);
      });
      TSplitJob split = test::MultiSplitJob(source, dir.File("vols/data.vol"), "Custom", 3);
      split.MethodText = method;
      ScriptedUser user;
      const auto outcome = test::RunJob(split, user, system);
      EXPECT_EQ(outcome.resultCode, kResultSplitFailed);
      EXPECT_NE(outcome.jobState, kJobComplete);
      ASSERT_EQ(user.questions.size(), 1u);
      EXPECT_EQ(user.questions[0].text,
                "The file " + source + " changed while it was being split.\n\rSplit canceled.");
      // The volume it was writing is gone; no set claims to be complete.
      EXPECT_LT(test::FileNames(dir.Path() / "vols").size(), std::string(method).empty() ? 3u : 4u);
    }
  }
}

}  // namespace
}  // namespace corvelle::engine
