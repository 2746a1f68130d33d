// A file-size limit met while writing, on the real filesystem: the process's
// own RLIMIT_FSIZE, with SIGXFSZ ignored, makes the kernel fail a write past
// it with EFBIG, as FAT32 does at 4 GiB - 1.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "engine/job.h"
#include "tests/support/job_builders.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

namespace fs = std::filesystem;

// Holds the process's largest file at `bytes` while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool Set() const { return set_; }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
  bool set_ = false;
};

TEST(FileSizeLimit, EachVolumeEndsAtItsLastWholeBlockAndTheNextGoesToTheSameDisk) {
  constexpr std::size_t kLimit = 10 * 8192 + 5000;
  for (const TMethod method : {TMethod::SingleFile, TMethod::MultiFile}) {
    SCOPED_TRACE(test::MethodTextFor(method));
    test::TempDir dir;
    fs::create_directories(dir.Path() / "vols");
    fs::create_directories(dir.Path() / "back");
    const std::vector<char> source = test::PatternBytes(35 * 8192 + 77, 5);
    test::WriteFile(dir.File("data.bin"), source);

    const TSplitJob split =
        test::SplitJob(method, dir.File("data.bin"), dir.File("vols/data.vol"), "Custom", 100);
    test::ScriptedUser user;
    {
      const FileSizeLimit limit(kLimit);
      ASSERT_TRUE(limit.Set());
      const auto outcome = test::RunJob(split, user);
      EXPECT_EQ(outcome.resultCode, kResultNone);
      EXPECT_EQ(outcome.jobState, kJobComplete);
    }
    EXPECT_TRUE(user.questions.empty()) << "no disk-full question: " << user.questions[0].text;
    const auto names = test::FileNames(dir.Path() / "vols");
    ASSERT_EQ(names.size(), 4u);
    for (const auto& name : names) {
      const auto size = fs::file_size(dir.Path() / "vols" / name);
      EXPECT_LE(size, kLimit) << name;
    }
    // Ten whole blocks in each full volume: the eleventh passed the limit.
    EXPECT_EQ(fs::file_size(dir.Path() / "vols" / names[0]) / 8192, 10u);

    const TSplitJob restore =
        test::RestoreJob(method, dir.File("vols/" + names[0]), dir.Dir() + "back/");
    test::ScriptedUser restorer;
    restorer.fallback = TAnswer::Ok;
    EXPECT_EQ(test::RunJob(restore, restorer).jobState, kJobComplete);
    EXPECT_EQ(test::ReadFile(dir.File("back/data.bin")), source);
  }
}

}  // namespace
}  // namespace corvelle::engine
