#include "inspect/stat_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <functional>

#include "engine/errors.h"
#include "engine/job.h"
#include "engine/volume_format.h"
#include "inspect/header_reader.h"
#include "inspect/stat_texts.h"
#include "program/status_codes.h"
#include "tests/support/job_builders.h"
#include "tests/support/scripted_host.h"
#include "tests/support/simulated_drive.h"
#include "tests/support/temp_dir.h"

namespace corvelle::inspect {
namespace {

using engine::TMethod;
using test::TempDir;

// The status code the windows show for how the step ended; 0 when it passed.
unsigned StatusOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    return program::StatusCodeFor(error);
  }
  return 0;
}

unsigned InputStatus(const std::string& path,
                     platform::FileSystem& fs = platform::SystemFileSystem()) {
  return StatusOf([&] { TestStatInput(path, fs); });
}

std::string Record(TMethod method, std::int32_t volume, std::int32_t count) {
  return *engine::ComposeVolumeRecord(method, "report.doc", 40000, 1234567890, volume, count);
}

TEST(StatInput, TestsInTheirOrder) {
  TempDir dir;
  test::WriteFile(dir.File("v.vol"), Record(TMethod::SingleFile, 1, 1));
  const struct {
    std::string path;
    unsigned status;
  } cases[] = {
      {"", program::kStatusNoInput},
      {"v.vol", program::kStatusNoMedia},  // relative: no filesystem to hold it
      {"relative/missing.vol", program::kStatusNoMedia},
      {dir.File("missing.vol"), program::kStatusNoFile},
      {dir.File("gone/missing.vol"), program::kStatusNoFile},
      {dir.Dir(), program::kStatusNoFile},  // a directory is not a file
      {dir.File("v.vol"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(InputStatus(c.path), c.status);
  }
}

TEST(StatInput, RemovableDriveWithoutADisk) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "drive");
  std::filesystem::create_directories(dir.Path() / "shelf");
  test::SimulatedDrive drive(dir.Path() / "drive", dir.Path() / "shelf", 1457664);
  const std::string volume = (dir.Path() / "drive" / "report_#1.vol").string();
  test::WriteFile(volume, Record(TMethod::SingleFile, 1, 1));
  EXPECT_EQ(InputStatus(volume, drive), 0u);
  drive.SetNoMedia(true);
  EXPECT_EQ(InputStatus(volume, drive), program::kStatusNoMedia);
}

// Volumes as the splits write them and files that only look like one.
class StatReading : public ::testing::Test {
 protected:
  TStatInfo Read(const std::string& bytes) {
    const std::string path = dir_.File("v.vol");
    test::WriteFile(path, bytes);
    return ReadStat(path);
  }
  TempDir dir_;
};

TEST_F(StatReading, VolumesOfRealSplits) {
  const std::string source = dir_.File("report.doc");
  test::WriteFile(source, test::PatternBytes(40000));
  const struct {
    const char* method;
    const char* volume;  // the second of three
    const char* count;
  } cases[] = {{"Single-File", "report_#2.vol", "3"}, {"Multi-File", "report2.vol", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // Two blocks of data a volume: three volumes.
    const engine::TSplitJob job =
        test::SplitJob(engine::MethodFor(c.method), source, dir_.File("report.vol"), "Custom", 2);
    test::ScriptedUser user;
    ASSERT_EQ(test::RunJob(job, user).resultCode, engine::kResultNone);

    const std::string volume = dir_.File(c.volume);
    // A copy made later carries its own time: the volume's, not the split's.
    const std::time_t copied = std::time(nullptr) - 86400 * 400 + 1;
    const timespec times[2] = {{copied, 0}, {copied, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, volume.c_str(), times, 0), 0);

    ASSERT_EQ(InputStatus(volume), 0u);
    const TStatInfo expected{
        "report.doc", 40000, c.method, 2, c.count, TimeStampText(copied, SystemLocale())};
    EXPECT_EQ(ReadStat(volume), expected);
  }
}

TEST_F(StatReading, RecordsAtTheEndOfTheData) {
  const struct {
    std::string record;
    TStatInfo expected;  // time stamp not compared
  } cases[] = {
      {Record(TMethod::SingleFile, 12, 12), {"report.doc", 40000, "Single-File", 12, "12", ""}},
      // The multi-file record has an empty field 3.
      {Record(TMethod::MultiFile, 4, 3), {"report.doc", 40000, "Multi-File", 4, "", ""}},
      {":s:1:0:0:1:empty.txt:-1:24", {"empty.txt", 0, "Single-File", 1, "0", ""}},
      // Numbers are the digits up to the first other character.
      {":s:1:7x:12ab:x3:odd.bin:1234:29", {"odd.bin", 12, "Single-File", 0, "7x", ""}},
      // Fields the record does not have are empty.
      {":m:1777:8", {"", 0, "Multi-File", 0, "", ""}},
      // The largest numbers a record can hold.
      {":s:1:1:9223372036854775807:9223372036854775807:big.iso:-1:58",
       {"big.iso", INT64_MAX, "Single-File", INT64_MAX, "1", ""}},
      {":s:1:3:5368709120:2:disc.iso:-1:32", {"disc.iso", 5368709120, "Single-File", 2, "3", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    TStatInfo info = Read(std::string(8192, '\x01') + c.record);
    EXPECT_FALSE(info.timeStamp.empty());
    info.timeStamp.clear();
    EXPECT_EQ(info, c.expected);
  }
}

TEST_F(StatReading, FilesThatAreNoVolume) {
  const char* cases[] = {
      "",
      "1:23",                              // shorter than five bytes
      "Most text files end like this.\n",  // no ":" in the last five bytes
      "data:0",                            // a length of 0
      "ab:62",                             // the length points before the file
      "xxxxxxxxxxxxxxxxxxxxxxxx:99",       // past 64 characters
      ":x:1:1:5:1:a.txt:-1:20",            // type "x"
      ":S:1:1:5:1:a.txt:-1:20",            // the type is exact
      ":single:1:1:5:1:a.txt:-1:25",
      // One past the largest size or volume number.
      ":s:1:1:9223372036854775808:1:big.iso:-1:40",
      ":s:1:1:1:9223372036854775808:big.iso:-1:40",
  };
  for (const char* bytes : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(StatusOf([&] { Read(bytes); }), program::kStatusNotSplitArchive);
  }
}

TEST_F(StatReading, BothNotSplitFileMessages) {
  const auto messageFor = [&](const std::string& bytes) {
    test::WriteFile(dir_.File("m.vol"), bytes);
    try {
      ReadStatInfo(dir_.File("m.vol"), platform::SystemFileSystem(), std::locale::classic());
    } catch (const ENotSplitFile& e) {
      return std::string(e.what());
    }
    return std::string("no ENotSplitFile");
  };
  EXPECT_EQ(messageFor("plain"), "Specified file is not a split file");
  EXPECT_EQ(messageFor(":x:1:1:5:1:a.txt:-1:20"),
            "The specified file is not a valid Corvelle archive");
}

TEST_F(StatReading, AFileThatCannotBeOpenedIsNoSplitFileButAFailure) {
  ASSERT_EQ(::mkfifo(dir_.File("pipe.vol").c_str(), 0600), 0);
  ASSERT_EQ(InputStatus(dir_.File("pipe.vol")), 0u) << "it exists and is no directory";
  EXPECT_THROW(ReadStat(dir_.File("pipe.vol")), EVolumeUnreadable);
}

// A volume whose reads fail, as a disk error would make them.
class FailingVolume final : public platform::File {
 public:
  explicit FailingVolume(std::int64_t size) : size_(size) {}
  std::int64_t Read(void*, std::int64_t) override { return -1; }
  std::int64_t Write(const void*, std::int64_t) override { return -1; }
  bool SeekTo(std::int64_t) override { return true; }
  bool SeekFromEnd(std::int64_t) override { return true; }
  bool Truncate(std::int64_t) override { return false; }
  std::int64_t Size() override { return size_; }
  std::optional<platform::FileIdentity> Identity() override { return std::nullopt; }
  bool Flush() override { return true; }
  bool Close() override { return true; }

 private:
  std::int64_t size_;
};

TEST(StatRecord, AReadFailureIsReportedNotParsed) {
  FailingVolume broken(1000);
  EXPECT_THROW(ReadStatRecord(broken), EVolumeUnreadable);
  FailingVolume unsized(-1);
  EXPECT_THROW(ReadStatRecord(unsized), EVolumeUnreadable);
}

}  // namespace
}  // namespace corvelle::inspect
