#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/job.h"
#include "engine/volume_format.h"
#include "engine/volume_set.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/simulated_drive.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

using test::kMultiEndOfVolume;
using test::kMultiWrongVolume;
using test::ScriptedUser;
using test::TempDir;
namespace fs = std::filesystem;

constexpr std::size_t kBlock = 8192;
constexpr const char* kNoRoom =
    "There isn't enough free space on the.\n\r destination drive. Please insert a new disk and "
    "click OK\n\rto continue or cancel to exit.";

// Volumes in vols/, made by the multi-file split; the restore writes to out/.
class MultiRestore : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp_.Path() / "vols");
    fs::create_directories(tmp_.Path() / "out");
    fs::create_directories(tmp_.Path() / "shelf");
  }
  std::string Vol(int n) const { return tmp_.File("vols/set" + std::to_string(n) + ".vol"); }
  std::string Out() const { return tmp_.File("out") + "/"; }

  // Splits a source of `size` bytes with "Custom" `blocks` (or "Automatic"
  // for 0) and returns its bytes.
  std::vector<char> MakeSet(std::size_t size, std::int32_t blocks,
                            const std::string& name = "src.bin") {
    const std::string source = tmp_.File(name);
    test::WriteFile(source, test::PatternBytes(size, 11));
    ScriptedUser user;
    const auto outcome = test::RunJob(test::MultiSplitJob(source, tmp_.File("vols/set.vol"),
                                                          blocks ? "Custom" : "Automatic", blocks),
                                      user);
    EXPECT_EQ(outcome.jobState, kJobComplete);
    auto bytes = test::ReadFile(source);
    fs::remove(source);
    return bytes;
  }
  TempDir tmp_;
};

TEST_F(MultiRestore, RoundTripsFromAnyVolume) {
  struct Case {
    std::size_t size;
    std::int32_t blocks;
    int picked;
    int volumesRead;
  };
  const Case cases[] = {
      {100, 0, 1, 1},                // one volume: no question
      {5 * kBlock + 7, 3, 2, 2},     // picked the last of two
      {11 * kBlock + 5, 1, 12, 12},  // twelve volumes, picked volume 12
      {11 * kBlock + 5, 1, 3, 12},   // ...or volume 3
      {10 * kBlock, 5, 3, 2},        // the third holds only its record and is never needed
      {0, 0, 1, 1},                  // an empty source
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " picked " + std::to_string(c.picked));
    TempDir dir;
    fs::create_directories(dir.Path() / "v");
    const std::string source = dir.File("data.bin");
    test::WriteFile(source, test::PatternBytes(c.size, 5));
    ScriptedUser splitter;
    test::RunJob(test::MultiSplitJob(source, dir.File("v/set.vol"),
                                     c.blocks ? "Custom" : "Automatic", c.blocks),
                 splitter);
    const auto original = test::ReadFile(source);
    fs::remove(source);

    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    const auto outcome = test::RunJob(
        test::MultiRestoreJob(dir.File("v/set" + std::to_string(c.picked) + ".vol"), dir.Dir()),
        user);
    EXPECT_EQ(outcome.resultCode, kResultNone);
    EXPECT_EQ(outcome.jobState, kJobComplete);
    EXPECT_EQ(test::ReadFile(source), original);
    EXPECT_EQ(user.progressMax,
              std::vector<std::int64_t>{std::max<std::int32_t>(c.size / kBlock, 1)});
    // The end-of-volume question after every volume but the last, although
    // all are present.
    EXPECT_EQ(user.questions.size(), static_cast<std::size_t>(c.volumesRead - 1));
    for (std::size_t i = 0; i < user.questions.size(); ++i) {
      const auto& q = user.questions[i];
      // Each names the volume it wants: from volume 2 on, whichever was picked.
      EXPECT_EQ(q.text, AskingFor(kMultiEndOfVolume, "set" + std::to_string(i + 2) + ".vol"));
      EXPECT_EQ(q.kind, TAskKind::Confirmation);
    }
  }
}

TEST_F(MultiRestore, OneProgressStepPerBlockRead) {
  MakeSet(5 * kBlock + 7, 3);  // volumes of 3 blocks + record, 2 blocks + 7 + record
  ScriptedUser user;
  user.fallback = TAnswer::Ok;
  test::RunJob(test::MultiRestoreJob(Vol(1), Out()), user);
  EXPECT_EQ(user.log, (std::vector<std::string>{"max:5", "step", "step", "step", "step", "ask",
                                                "step", "step", "step"}));
}

TEST_F(MultiRestore, MissingVolumeIsAskedForUntilItIsThere) {
  const auto original = MakeSet(7 * kBlock, 3);
  fs::rename(Vol(2), tmp_.File("shelf/set2.vol"));
  ScriptedUser user;
  user.fallback = TAnswer::Ok;
  int wrongAsked = 0;
  user.onAnswer = [&](const test::Question& q, TAnswer) {
    if (q.text.starts_with(kMultiWrongVolume) && ++wrongAsked == 2)
      fs::rename(tmp_.File("shelf/set2.vol"), Vol(2));
  };
  const auto outcome = test::RunJob(test::MultiRestoreJob(Vol(1), Out()), user);
  EXPECT_EQ(outcome.jobState, kJobComplete);
  std::vector<std::string> asked;
  for (const auto& q : user.questions) asked.push_back(q.text);
  EXPECT_EQ(asked, (std::vector<std::string>{AskingFor(kMultiEndOfVolume, "set2.vol"),
                                             AskingFor(kMultiWrongVolume, "set2.vol"),
                                             AskingFor(kMultiWrongVolume, "set2.vol"),
                                             AskingFor(kMultiEndOfVolume, "set3.vol")}));
  EXPECT_EQ(test::ReadFile(Out() + "src.bin"), original);
}

TEST_F(MultiRestore, WrongDiskIsRefusedUntilTheRightOneComes) {
  // What stands where volume 2 should be.
  struct Case {
    const char* what;
    std::function<void(const std::string& vol2, const std::string& vol3)> put;
  };
  const auto volume3As2 = [](const std::string& vol2, const std::string& vol3) {
    fs::copy_file(vol3, vol2);
  };
  const auto notAVolume = [](const std::string& vol2, const std::string&) {
    test::WriteFile(vol2, std::string("no record here"));
  };
  const auto otherSet = [](const std::string& vol2, const std::string&) {
    // Volume 2 of another source of the same size.
    TempDir other;
    const std::string source = other.File("other.bin");
    test::WriteFile(source, test::PatternBytes(7 * kBlock, 99));
    ScriptedUser user;
    test::RunJob(test::MultiSplitJob(source, other.File("o.vol"), "Custom", 3), user);
    fs::copy_file(other.File("o2.vol"), vol2);
  };
  const auto tooMuchData = [](const std::string& vol2, const std::string&) {
    // Right name, size and number, but more data than the source has left.
    std::vector<char> bytes = test::PatternBytes(5 * kBlock, 3);
    const std::string record = ":m:0::" + std::to_string(7 * kBlock) + ":2:src.bin:-1:";
    bytes.insert(bytes.end(), record.begin(), record.end());
    const std::string length = std::to_string(record.size());
    bytes.insert(bytes.end(), length.begin(), length.end());
    test::WriteFile(vol2, bytes);
  };
  const Case cases[] = {{"volume 3", volume3As2},
                        {"no volume", notAVolume},
                        {"another set", otherSet},
                        {"too much data", tooMuchData}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(tmp_.Path() / "vols");
    fs::remove_all(tmp_.Path() / "out");
    SetUp();
    const auto original = MakeSet(7 * kBlock, 3);
    fs::rename(Vol(2), tmp_.File("shelf/set2.vol"));
    c.put(Vol(2), Vol(3));

    // Cancel at the wrong-volume question: no restored file is left.
    ScriptedUser cancels;
    cancels.answers = {TAnswer::Ok};
    const auto stopped = test::RunJob(test::MultiRestoreJob(Vol(1), Out()), cancels);
    EXPECT_EQ(stopped.resultCode, kResultNone);
    EXPECT_EQ(stopped.jobState, kRestoreContinuing);
    ASSERT_EQ(cancels.questions.size(), 2u);
    EXPECT_EQ(cancels.questions[1].text, AskingFor(kMultiWrongVolume, "set2.vol"));
    EXPECT_FALSE(fs::exists(Out() + "src.bin"));

    // OK after the right disk: volume 2 follows volume 1, nothing else.
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    user.onAnswer = [&](const test::Question& q, TAnswer) {
      if (q.text.starts_with(kMultiWrongVolume)) {
        fs::remove(Vol(2));
        fs::rename(tmp_.File("shelf/set2.vol"), Vol(2));
      }
    };
    TSplitJob job = test::MultiRestoreJob(Vol(1), Out());
    job.SecureMode = false;
    EXPECT_EQ(test::RunJob(job, user).jobState, kJobComplete);
    EXPECT_EQ(user.questions.size(), 3u);
    EXPECT_EQ(test::ReadFile(Out() + "src.bin"), original);
  }
}

TEST_F(MultiRestore, SecureModeKeepsAnExistingOutput) {
  const auto original = MakeSet(3 * kBlock, 0);
  test::WriteFile(Out() + "src.bin", std::string("keep"));
  ScriptedUser user;
  const auto outcome = test::RunJob(test::MultiRestoreJob(Vol(1), Out()), user);
  EXPECT_EQ(outcome.resultCode, kResultRestoreExists);
  EXPECT_EQ(test::ReadText(Out() + "src.bin"), "keep");

  TSplitJob job = test::MultiRestoreJob(Vol(1), Out());
  job.SecureMode = false;
  ScriptedUser again;
  EXPECT_EQ(test::RunJob(job, again).jobState, kJobComplete);
  EXPECT_EQ(test::ReadFile(Out() + "src.bin"), original);
}

TEST_F(MultiRestore, PickedFileThatIsNotAVolume) {
  // A record with its length digits, as the split writes it.
  const auto record = [](const std::string& text) { return text + std::to_string(text.size()); };
  const std::string tooLong = ":m:0::5:1:" + std::string(60, 'n') + ":-1:";
  const std::string cases[] = {
      "hello",                                   // no ":" in the last five bytes
      "abc:0",                                   // a length of 0
      record(":m:0::1:1:a:-1:") + " ",           // the length digits do not end the file
      tooLong + std::to_string(tooLong.size()),  // a record past 64 characters
      "ab:99",                                   // a length longer than the file
      record(":m:0::1:1:../up:-1:"),             // a name with a separator
      record(":m:0::1:1:..:-1:"),                // not a plain name
      record(":m:0::1:1::-1:"),                  // an empty name
      record(":m:0::1:01:a:-1:"),                // a number with a leading zero
      record(":m:0::1:0:a:-1:"),                 // volume 0
      record(":m:0::x1:1:a:-1:"),                // a size that is no number
      "abcdef" + record(":m:0::2:1:a:-1:"),      // more data than the source size
  };
  for (const auto& content : cases) {
    SCOPED_TRACE(content);
    test::WriteFile(Vol(1), content);
    ScriptedUser user;
    const auto outcome = test::RunJob(test::MultiRestoreJob(Vol(1), Out()), user);
    EXPECT_EQ(outcome.resultCode, kResultNotSplitFile);
    EXPECT_TRUE(user.questions.empty());
    EXPECT_TRUE(test::FileNames(tmp_.Path() / "out").empty());
  }
}

TEST_F(MultiRestore, OutputGoesWhereTheOutputPathSays) {
  const auto original = MakeSet(2 * kBlock + 1, 0);
  fs::create_directories(tmp_.Path() / "out" / "sub");
  struct Case {
    std::string outputPath;
    std::string restored;  // "" when the restore must refuse
  };
  const Case cases[] = {
      {Out(), Out() + "src.bin"},
      {tmp_.File("out/sub"), Out() + "sub/src.bin"},  // an existing directory without "/"
      {Out() + "set.vol", Out() + "src.bin"},         // a file path: its directory
      {tmp_.File("missing") + "/", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outputPath);
    TSplitJob job = test::MultiRestoreJob(Vol(1), c.outputPath);
    job.DestDirectory = "/nonexistent/";  // the multi-file restore does not use it
    job.SecureMode = false;
    ScriptedUser user;
    const auto outcome = test::RunJob(job, user);
    if (c.restored.empty()) {
      EXPECT_EQ(outcome.resultCode, kResultRestoreFailed);
      ASSERT_EQ(user.questions.size(), 1u);
      EXPECT_EQ(user.questions[0].kind, TAskKind::Error);
      EXPECT_FALSE(fs::exists(tmp_.File("missing")));
    } else {
      EXPECT_EQ(outcome.jobState, kJobComplete);
      EXPECT_EQ(test::ReadFile(c.restored), original);
      fs::remove(c.restored);
    }
  }
}

TEST_F(MultiRestore, NeverOverwritesItsOwnVolumes) {
  // The source was named like the set's first volume; restored next to the
  // volumes, the output would be volume 1 itself.
  MakeSet(3 * kBlock, 0, "set1.vol");
  const auto volume = test::ReadFile(Vol(1));
  TSplitJob job = test::MultiRestoreJob(Vol(1), tmp_.File("vols") + "/");
  job.SecureMode = false;
  ScriptedUser user;
  const auto outcome = test::RunJob(job, user);
  EXPECT_EQ(outcome.resultCode, kResultRestoreFailed);
  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].kind, TAskKind::Error);
  EXPECT_EQ(test::ReadFile(Vol(1)), volume);
}

TEST_F(MultiRestore, OutputThatCannotBeWrittenIsAFailure) {
  MakeSet(3 * kBlock, 0);
  test::SimulatedDrive drive(tmp_.Path() / "out", tmp_.Path() / "shelf",
                             static_cast<std::int32_t>(kBlock));
  {
    SCOPED_TRACE("Cancel at the free-space question: nothing is created");
    ScriptedUser user;
    const auto outcome = test::RunJob(test::MultiRestoreJob(Vol(1), Out()), user, drive);
    EXPECT_EQ(outcome.resultCode, kResultNone);
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].text, kNoRoom);
    EXPECT_TRUE(test::FileNames(tmp_.Path() / "out").empty());
  }
  {
    SCOPED_TRACE("OK: the disk fills and the restore fails");
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    const auto outcome = test::RunJob(test::MultiRestoreJob(Vol(1), Out()), user, drive);
    EXPECT_EQ(outcome.resultCode, kResultRestoreFailed);
    EXPECT_NE(outcome.jobState, kJobComplete);
    ASSERT_EQ(user.questions.size(), 2u);
    EXPECT_EQ(user.questions[1].kind, TAskKind::Error);
  }
}

TEST_F(MultiRestore, ReadFailurePartWayIsAFailure) {
  MakeSet(3 * kBlock, 0);
  // A bad sector in the second block of the volume.
  test::SimulatedDrive drive(tmp_.Path() / "vols", tmp_.Path() / "shelf", 100000000);
  drive.FailReadsAfter(kBlock + 200);
  ScriptedUser user;
  const auto outcome = test::RunJob(test::MultiRestoreJob(Vol(1), Out()), user, drive);
  EXPECT_EQ(outcome.resultCode, kResultRestoreFailed);
  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].text,
            "Encountered problems reading input.\n\rThe disk probably contains bad "
            "sectors.\n\rTerminating "
            "restore.");
  EXPECT_EQ(user.questions[0].kind, TAskKind::Error);
}

}  // namespace
}  // namespace corvelle::engine
