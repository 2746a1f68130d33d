// The mount table, read as the kernel writes it.
#include "platform/mounts.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <string>

#include "platform/output_places.h"
#include "tests/support/temp_dir.h"

namespace corvelle::platform {
namespace {

TEST(Mounts, AMountIsFoundByTheDeviceNumberOfThePathsNearestDirectory) {
  test::TempDir dir;
  // The temporary directory's real device number goes into the made-up table, because the lookup
  // matches on that number and not on the mount point: the row says "/data", which is unrelated to
  // the directory.
  const dev_t device = *DeviceOfNearestDirectory(dir.Path().string());
  const std::string number =
      std::to_string(::major(device)) + ":" + std::to_string(::minor(device));
  const std::string table = dir.File("mountinfo");
  // Optional fields of any number stand before the " - " that ends them.
  test::WriteFile(table,
                  "22 1 0:99 / /other rw - tmpfs tmpfs rw\n"
                  "23 1 " +
                      number + " / /data rw,relatime shared:1 master:2 - xfs /dev/sdb1 rw\n");
  // None of "not/yet/made" exists, so the search climbs to the temporary directory and uses its
  // device.
  const auto mount = MountOf(dir.File("not/yet/made"), table);
  ASSERT_TRUE(mount);
  EXPECT_EQ(mount->type, "xfs");
  EXPECT_EQ(mount->source, "/dev/sdb1");
  EXPECT_EQ(FilesystemTypeOf(dir.Path().string(), table), "xfs");

  // Only 0:99 is listed now, so no row matches and the type comes back as empty text.
  test::WriteFile(table, "22 1 0:99 / /other rw - tmpfs tmpfs rw\n");
  EXPECT_FALSE(MountOf(dir.Path().string(), table));
  EXPECT_EQ(FilesystemTypeOf(dir.Path().string(), table), "");
}

TEST(Mounts, TheSystemsOwnTableNamesTheKernelsFilesystems) {
  EXPECT_EQ(FilesystemTypeOf("/proc/self"), "proc");
  EXPECT_TRUE(IsSystemFilesystem(FilesystemTypeOf("/proc/self")));
  // A relative path yields no mount.
  EXPECT_FALSE(MountOf("relative/path"));
}

}  // namespace
}  // namespace corvelle::platform
