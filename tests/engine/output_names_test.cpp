// What a job may create and where: never through a link, never over one of
// its own inputs, never a half-written file under a restored name, never a
// set mixed with another job's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "engine/job.h"
#include "engine/restore_support.h"
#include "engine/volume_format.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/recording_system.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

using test::ScriptedUser;
using test::TempDir;
namespace fs = std::filesystem;

constexpr std::size_t kBlock = 8192;

TSplitJob Split(const std::string& source, const std::string& output, bool single, bool secure) {
  TSplitJob job = test::SplitJobOf(single, source, output);
  job.SecureMode = secure;
  return job;
}

TSplitJob Restore(const std::string& picked, const std::string& out, bool single, bool secure) {
  TSplitJob job = test::RestoreJobOf(single, picked, out);
  job.SecureMode = secure;
  return job;
}

class OutputNames : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"vols", "out", "elsewhere", "shelf"})
      fs::create_directories(tmp_.Path() / d);
    source_ = test::PatternBytes(5 * kBlock + 10, 3);
    test::WriteFile(Src(), source_);
  }
  std::string Src() const { return tmp_.File("s.bin"); }
  std::string Vols() const { return tmp_.File("vols") + "/"; }
  std::string Out() const { return tmp_.File("out") + "/"; }
  std::string Elsewhere(const std::string& name) const { return tmp_.File("elsewhere/" + name); }
  std::string Vol(bool single, int v) const {
    return Vols() + (single ? "s_#" : "s") + std::to_string(v) + ".vol";
  }
  void MakeSet(bool single) {
    ScriptedUser user;
    ASSERT_EQ(test::RunJob(Split(Src(), Vols() + "s.vol", single, true), user).jobState,
              kJobComplete);
  }
  // Empty vols/ and out/, and a new set in vols/.
  void MakeSetAfresh(bool single) {
    for (const std::string& dir : {Vols(), Out()}) {
      fs::remove_all(dir);
      fs::create_directories(dir);
    }
    MakeSet(single);
  }
  TempDir tmp_;
  std::vector<char> source_;
};

TEST_F(OutputNames, LinksAtOutputNamesAreNeverFollowed) {
  struct Case {
    const char* what;
    bool split;
    bool secure;
    bool dangling;  // else the link points to an existing victim file
  };
  const Case cases[] = {
      {"split, secure, dangling link at volume 2", true, true, true},
      {"split, overwrite, link at volume 2", true, false, false},
      {"split, overwrite, dangling link at volume 2", true, false, true},
      {"restore, secure, dangling link at the output", false, true, true},
      {"restore, overwrite, link at the output", false, false, false},
      {"restore, overwrite, dangling link at the output", false, false, true},
  };
  for (const bool single : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (single ? "single: " : "multi: ") << c.what);
      fs::remove_all(Vols());
      fs::remove_all(Out());
      fs::remove_all(tmp_.File("elsewhere"));
      for (const char* d : {"vols", "out", "elsewhere"}) fs::create_directories(tmp_.Path() / d);
      const std::string target = Elsewhere(c.dangling ? "created" : "victim");
      if (!c.dangling) test::WriteFile(target, std::string("victim"));
      if (!c.split) MakeSet(single);
      const std::string linkPath = c.split ? Vol(single, 2) : Out() + "s.bin";
      ASSERT_EQ(::symlink(target.c_str(), linkPath.c_str()), 0);

      ScriptedUser user;
      user.fallback = TAnswer::Ok;
      const auto outcome = test::RunJob(c.split ? Split(Src(), Vols() + "s.vol", single, c.secure)
                                                : Restore(Vol(single, 1), Out(), single, c.secure),
                                        user);
      // Nothing reached the link's target.
      EXPECT_EQ(fs::exists(Elsewhere("created")), false);
      if (!c.dangling) {
        EXPECT_EQ(test::ReadText(target), "victim");
      }
      if (c.secure) {
        EXPECT_EQ(outcome.resultCode, c.split ? kResultSplitExists : kResultRestoreExists);
        EXPECT_TRUE(fs::is_symlink(linkPath)) << "secure mode leaves the name alone";
      } else {
        EXPECT_EQ(outcome.jobState, kJobComplete);
        EXPECT_FALSE(fs::is_symlink(linkPath)) << "the link itself was replaced";
        if (!c.split) {
          EXPECT_EQ(test::ReadFile(linkPath), source_);
        }
      }
    }
  }
}

TEST_F(OutputNames, ARestoreNeverTakesTheNameOfAVolumeOfItsSet) {
  // The source was itself named like volume 3 of its set, and volume 2 is
  // missing when the restore into the volumes' directory starts: volume 3 is
  // still a volume of the set, and stays.
  for (const bool single : {true, false}) {
    SCOPED_TRACE(single ? "single" : "multi");
    fs::remove_all(Vols());
    fs::create_directories(Vols());
    const std::string named = tmp_.File(single ? "s_#3.vol" : "s3.vol");
    test::WriteFile(named, source_);
    ScriptedUser splitter;
    ASSERT_EQ(test::RunJob(Split(named, Vols() + "s.vol", single, true), splitter).jobState,
              kJobComplete);
    fs::rename(Vol(single, 2), tmp_.File("shelf/vol2"));
    const auto volume3 = test::ReadFile(Vol(single, 3));

    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    const auto outcome = test::RunJob(Restore(Vol(single, 1), Vols(), single, false), user);
    EXPECT_EQ(outcome.resultCode, kResultRestoreFailed);
    ASSERT_FALSE(user.questions.empty());
    EXPECT_NE(user.questions.back().text.find("would overwrite a volume of the set"),
              std::string::npos);
    EXPECT_EQ(test::ReadFile(Vol(single, 3)), volume3);
    fs::remove(named);
  }
}

TEST_F(OutputNames, TheRestoredNameAppearsOnlyWhenTheFileIsComplete) {
  for (const bool single : {true, false}) {
    SCOPED_TRACE(single ? "single" : "multi");
    MakeSetAfresh(single);
    const std::string final = Out() + "s.bin";
    const std::string temporary = platform::HiddenPathFor(final);
    EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(final).parent_path());
    EXPECT_EQ(fs::path(temporary).filename().string().front(), '.') << "hidden";

    // A killed run's temporary is no obstacle and is replaced.
    test::WriteFile(temporary, std::string("left by a killed run"));
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    bool sawFinalEarly = false;
    bool sawTemporary = false;
    test::WatchWrites watch([&](std::int64_t) {
      sawFinalEarly |= fs::exists(final);
      sawTemporary |= fs::exists(temporary);
    });
    const auto outcome = test::RunJob(Restore(Vol(single, 1), Out(), single, true), user, watch);
    EXPECT_EQ(outcome.jobState, kJobComplete);
    EXPECT_FALSE(sawFinalEarly);
    EXPECT_TRUE(sawTemporary);
    EXPECT_EQ(test::ReadFile(final), source_);
    EXPECT_EQ(test::FileNames(Out()), std::vector<std::string>{"s.bin"});

    // A failure part way (the last volume is not of this set) leaves neither.
    fs::remove(final);
    test::WriteFile(Vol(single, 3), std::string("no volume"));
    ScriptedUser failing;
    failing.answers = {TAnswer::Ok, TAnswer::Ok, TAnswer::Cancel};
    test::RunJob(Restore(Vol(single, 1), Out(), single, true), failing);
    EXPECT_TRUE(fs::is_empty(Out()));
  }
}

// Another program puts a file of its own at the temporary's name while the
// restore writes: the restore fails rather than give that file the restored
// name, and leaves the other program's file where it put it. (The real
// system writes unnamed files where it can, which have no name to take.)
TEST_F(OutputNames, ATemporaryReplacedMeanwhileIsNeverNamedAsTheResult) {
  for (const bool single : {true, false}) {
    SCOPED_TRACE(single ? "single" : "multi");
    MakeSetAfresh(single);
    const std::string final = Out() + "s.bin";
    const std::string temporary = platform::HiddenPathFor(final);
    bool swapped = false;
    test::WatchWrites watch([&](std::int64_t written) {
      if (swapped || written < static_cast<std::int64_t>(kBlock)) return;
      fs::remove(temporary);
      test::WriteFile(temporary, std::string(1000, '\0'));
      swapped = true;
    });
    ScriptedUser user;
    user.fallback = TAnswer::Ok;
    const auto outcome = test::RunJob(Restore(Vol(single, 1), Out(), single, false), user, watch);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(outcome.resultCode, kResultRestoreFailed);
    ASSERT_FALSE(user.questions.empty());
    EXPECT_NE(user.questions.back().text.find("its temporary file was replaced by another program"),
              std::string::npos)
        << user.questions.back().text;
    EXPECT_FALSE(fs::exists(final));
    EXPECT_EQ(fs::file_size(temporary), 1000u) << "the other program's file stays";
  }
}

TEST_F(OutputNames, TwoJobsNeverWriteOneSetAtOnce) {
  for (const bool single : {true, false}) {
    SCOPED_TRACE(single ? "single" : "multi");
    fs::remove_all(Vols());
    fs::create_directories(Vols());
    // While a split runs, volume 1 stays locked, also once it is closed.
    ScriptedUser user;
    platform::CreateStatus whileRunning = platform::CreateStatus::Created;
    test::WatchWrites watch([&](std::int64_t written) {
      if (written >= static_cast<std::int64_t>(4 * kBlock) && fs::exists(Vol(single, 2)))
        whileRunning = platform::SystemFileSystem()
                           .CreateOutput(Vol(single, 1), platform::CreateMode::Replace, {})
                           .status;
    });
    ASSERT_EQ(test::RunJob(Split(Src(), Vols() + "s.vol", single, false), user, watch).jobState,
              kJobComplete);
    EXPECT_EQ(whileRunning, platform::CreateStatus::Locked);

    // A second split onto names another job is writing stops at once, and
    // leaves that job's volume as it is.
    const auto before = test::ReadFile(Vol(single, 1));
    const int fd = ::open(Vol(single, 1).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ScriptedUser second;
    EXPECT_EQ(test::RunJob(Split(Src(), Vols() + "s.vol", single, false), second).resultCode,
              kResultSplitFailed);
    ::close(fd);
    ASSERT_EQ(second.questions.size(), 1u);
    EXPECT_NE(second.questions[0].text.find("is being written by another job"), std::string::npos);
    EXPECT_EQ(test::ReadFile(Vol(single, 1)), before);
  }
}

}  // namespace
}  // namespace corvelle::engine
