// Drive figures past 32 bits and the largest file a filesystem takes, on real
// mounted filesystems. They need root and skip cleanly without it.
#include <gtest/gtest.h>

#include "platform/drives.h"
#include "platform/files.h"
#include "tests/support/mounted_disk.h"
#include "tests/support/temp_dir.h"

namespace corvelle::platform {
namespace {

// The mount option 8g is 8 * 2^30 = 8589934592 bytes, which a 32-bit figure could not hold.
TEST(DriveLimits, FiguresPast32BitsAreTheFilesystemsOwn) {
  test::TempDir tmp;
  const test::MountedDisk disk = test::MountedDisk::Tmpfs(tmp.Path() / "disk", "8g");
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  // Nothing exists below the mount point, so the figures have to come from the nearest directory
  // that does.
  const DriveInfo info = QueryDrive(disk.Dir() + "not/yet/there.vol");
  EXPECT_EQ(info.capacity, 8589934592);
  // The filesystem was just mounted and is empty, so all of it is free.
  EXPECT_EQ(info.freeBytes, 8589934592);
  EXPECT_EQ(SystemFileSystem().DriveCapacity(disk.Dir()), 8589934592);
  EXPECT_EQ(SystemFileSystem().DriveFreeBytes(disk.Dir()), 8589934592);
  EXPECT_EQ(LargestFileSize(disk.Dir()), std::nullopt) << "a tmpfs sets no 4 GiB limit";
}

// FAT32 keeps a file's size in 32 bits, so the limit is 2^32 - 1 = 4294967295 bytes.
TEST(DriveLimits, Fat32TellsItsLargestFile) {
  test::TempDir tmp;
  const test::MountedDisk disk = test::MountedDisk::Fat32(tmp.Path() / "fat", 300 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  EXPECT_EQ(LargestFileSize(disk.Dir() + "sub/dir/volume.vol"), 4294967295);
  EXPECT_EQ(SystemFileSystem().LargestFileSize(disk.Dir()), 4294967295);
  // The filesystem's own tables take part of the 300 MiB image, so only a lower bound is checked.
  EXPECT_GT(QueryDrive(disk.Dir()).capacity, 200 << 20);
}

TEST(DriveLimits, NoLimitWithoutAFilesystem) {
  EXPECT_EQ(LargestFileSize("relative/path"), std::nullopt);
  EXPECT_EQ(LargestFileSize(""), std::nullopt);
}

}  // namespace
}  // namespace corvelle::platform
