#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tests/support/temp_dir.h"

namespace corvelle::platform {
namespace {

using test::TempDir;

TEST(SystemFiles, CreateWriteReadSeekTruncate) {
  TempDir dir;
  FileSystem& fs = SystemFileSystem();
  const std::string path = dir.File("f.bin");
  {
    auto f = fs.Create(path);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Write("hello world", 11), 11);
    EXPECT_TRUE(f->Truncate(5));
    EXPECT_EQ(f->Write("!", 1), 1);
    EXPECT_TRUE(f->Close());
  }
  EXPECT_TRUE(fs.FileExists(path));
  EXPECT_FALSE(fs.FileExists(dir.Dir()));
  EXPECT_TRUE(fs.DirectoryExists(dir.Dir()));
  EXPECT_EQ(fs.FileSize(path), 6);
  auto r = fs.OpenRead(path);
  ASSERT_TRUE(r);
  char buf[8] = {};
  ASSERT_TRUE(r->SeekFromEnd(3));
  EXPECT_EQ(r->Read(buf, 8), 3);
  EXPECT_EQ(std::string(buf, 3), "lo!");
  EXPECT_EQ(fs.Identity(path), r->Identity());
  EXPECT_FALSE(fs.OpenRead(dir.Dir())) << "a directory is not a file to read";
  EXPECT_FALSE(fs.OpenRead(dir.File("missing")));
  // A FIFO without a writer is refused at once rather than waited on.
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  EXPECT_TRUE(fs.FileExists(dir.File("fifo")));
  EXPECT_FALSE(fs.OpenRead(dir.File("fifo")));
  // Nor is a FIFO created over, with or without a reader: a volume or a
  // restored file is a regular file, and the open must not wait.
  EXPECT_FALSE(fs.Create(dir.File("fifo")));
  const int reader = ::open(dir.File("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(fs.Create(dir.File("fifo")));
  ::close(reader);
}

TEST(SystemFiles, DriveOfAPath) {
  TempDir dir;
  const DriveInfo here = QueryDrive(dir.File("not/yet/there.vol"));
  EXPECT_GT(here.capacity, 0);
  EXPECT_GE(here.freeBytes, 0);
  EXPECT_LE(here.freeBytes, here.capacity);
  EXPECT_EQ(QueryDrive("relative/path").capacity, -1);
  EXPECT_EQ(QueryDrive("").freeBytes, -1);
}

TEST(SystemFiles, ExecutablePath) {
  EXPECT_NE(ExecutablePath().find("platform_tests"), std::string::npos);
  EXPECT_TRUE(ExecutableDirectory().ends_with("/"));
}

TEST(DosTime, PacksLocalTime) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;  // March
  t.tm_mday = 15;
  t.tm_hour = 13;
  t.tm_min = 45;
  t.tm_sec = 31;
  t.tm_isdst = -1;
  const std::time_t moment = std::mktime(&t);
  const std::int32_t packed = DosDateTime(moment);
  EXPECT_EQ(packed, static_cast<std::int32_t>((44u << 25) | (3u << 21) | (15u << 16) | (13u << 11) |
                                              (45u << 5) | 15u));
  // Two-second resolution.
  EXPECT_EQ(FromDosDateTime(packed), moment - 1);

  t.tm_year = 2044 - 1900;
  EXPECT_LT(DosDateTime(std::mktime(&t)), 0) << "from 2044 on the packed value is negative";
  t.tm_year = 1979 - 1900;
  EXPECT_EQ(DosDateTime(std::mktime(&t)), -1);
}

}  // namespace
}  // namespace corvelle::platform
