// Sets written by earlier releases must come out the same, byte for byte:
// volume names, data ranges and records are pinned here as literal values,
// so that a change to the numbers' width, the block loop or the naming
// cannot slip through unnoticed. Multi-file records carry their data offset
// in field 3 since the offset was added; single-file records never changed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

#include "engine/job.h"
#include "tests/engine/multi_volumes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/simulated_drive.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

namespace fs = std::filesystem;

// 2024-03-15 12:34:56 UTC; its DOS date-time is 1483695196.
constexpr std::time_t kSourceTime = 1710506096;

// Local time is UTC while a pin runs, so that the age field is fixed.
class UtcZone {
 public:
  UtcZone() {
    if (const char* tz = std::getenv("TZ")) old_ = tz;
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
  }
  ~UtcZone() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  UtcZone(const UtcZone&) = delete;
  UtcZone& operator=(const UtcZone&) = delete;

 private:
  std::optional<std::string> old_;
};

struct PinnedVolume {
  const char* name;
  std::size_t offset;  // source offset of the volume's data
  std::size_t length;  // data bytes
  const char* record;
};

struct PinnedSet {
  const char* method;
  const char* preset;
  std::int32_t blocks;
  std::int32_t selected;
  const char* sourceName;
  std::size_t sourceSize;
  std::vector<PinnedVolume> volumes;
};

TEST(PinnedSets, VolumesAreByteIdenticalToEarlierReleases) {
  constexpr std::size_t B = 8192;
  const PinnedSet sets[] = {
      {"Single-File",
       "Custom",
       3,
       0,
       "report.doc",
       5 * B + 100,
       {{"out_#1.vol", 0, 2 * B, ":s:1:2:41060:1:report.doc:1483695196:37"},
        {"out_#2.vol", 2 * B, 2 * B, ":s:1:2:41060:2:report.doc:1483695196:37"},
        {"out_#3.vol", 4 * B, B + 100, ":s:1:2:41060:3:report.doc:1483695196:37"}}},
      {"Single-File",
       "1.4 MB",
       0,
       0,
       "image.iso",
       176 * B + 8000,
       {{"out_#1.vol", 0, 176 * B, ":s:1:2:1449792:1:image.iso:1483695196:38"},
        {"out_#2.vol", 176 * B, 8000, ":s:1:2:1449792:2:image.iso:1483695196:38"}}},
      {"Single-File",
       "Automatic",
       0,
       0,
       "empty.txt",
       0,
       {{"out_#1.vol", 0, 0, ":s:1:0:0:1:empty.txt:1483695196:32"}}},
      {"",
       "Custom",
       4,
       3,
       "data.bin",
       9 * B + 100,
       {{"out1.vol", 0, 4 * B, ":m:3:0:73828:1:data.bin:1483695196:35"},
        {"out2.vol", 4 * B, 4 * B, ":m:3:32768:73828:2:data.bin:1483695196:39"},
        {"out3.vol", 8 * B, B + 100, ":m:3:65536:73828:3:data.bin:1483695196:39"}}},
      // A source of whole volumes ends in a volume that is a record alone.
      {"",
       "Custom",
       4,
       1,
       "data.bin",
       8 * B,
       {{"out1.vol", 0, 4 * B, ":m:1:0:65536:1:data.bin:1483695196:35"},
        {"out2.vol", 4 * B, 4 * B, ":m:1:32768:65536:2:data.bin:1483695196:39"},
        {"out3.vol", 8 * B, 0, ":m:1:65536:65536:3:data.bin:1483695196:39"}}},
      {"",
       "Automatic",
       0,
       0,
       "notes.txt",
       10000,
       {{"out1.vol", 0, 10000, ":m:0:0:10000:1:notes.txt:1483695196:36"}}},
  };
  const UtcZone utc;
  for (const PinnedSet& set : sets) {
    SCOPED_TRACE(std::string(set.method) + " " + set.preset + " " + set.sourceName);
    test::TempDir dir;
    fs::create_directories(dir.Path() / "drive");
    fs::create_directories(dir.Path() / "shelf");
    test::SimulatedDrive drive(dir.Path() / "drive", dir.Path() / "shelf", 100000000);
    const std::string source = dir.File(set.sourceName);
    const std::vector<char> bytes = test::PatternBytes(set.sourceSize, 11);
    test::WriteFile(source, bytes);
    const timespec times[2] = {{kSourceTime, 0}, {kSourceTime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    TSplitJob job = test::SplitJob(TMethod::SingleFile, source, dir.File("drive/out.vol"),
                                   set.preset, set.blocks);
    job.MethodText = set.method;  // the text as the window would record it
    job.SelectedCount = set.selected;
    test::ScriptedUser user;
    const auto outcome = test::RunJob(job, user, drive);
    EXPECT_EQ(outcome.resultCode, kResultNone);
    EXPECT_EQ(outcome.jobState, kJobComplete);
    EXPECT_TRUE(user.questions.empty());

    std::vector<std::string> names;
    for (const PinnedVolume& v : set.volumes) {
      names.emplace_back(v.name);
      std::vector<char> expected(bytes.begin() + static_cast<long>(v.offset),
                                 bytes.begin() + static_cast<long>(v.offset + v.length));
      expected.insert(expected.end(), v.record, v.record + std::strlen(v.record));
      EXPECT_EQ(test::ReadFile(dir.File(std::string("drive/") + v.name)), expected) << v.name;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(test::FileNames(dir.Path() / "drive"), names);
  }
}

}  // namespace
}  // namespace corvelle::engine
