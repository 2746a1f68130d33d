// Removable media from sysfs, on a tree laid out as the kernel lays it out.
#include "platform/removable_media.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace corvelle::platform {
namespace {

namespace fs = std::filesystem;

// Lays out just enough of sysfs in a temporary directory for a lookup by device number: folders
// under devices/, and one symlink per major:minor under dev/block/ that leads to them.
class FakeSysfs {
 public:
  // A disk at `devicePath` (below devices/) with one partition, both listed
  // under dev/block/ by their numbers.
  void AddDisk(const std::string& devicePath, const std::string& name, unsigned major,
               const char* removable) {
    // For "sda" the partition is the folder sda1 inside the disk's own. The removable flag is
    // written on the disk and not on the partition, so an answer for 8:1 has to climb from sda1 to
    // its parent.
    const fs::path disk = root() / "devices" / devicePath / "block" / name;
    fs::create_directories(disk / (name + "1"));
    fs::create_directories(disk / "slaves");
    test::WriteFile((disk / "removable").string(), std::string(removable) + "\n");
    test::WriteFile((disk / (name + "1") / "partition").string(), std::string("1\n"));
    // Minor 0 is the whole disk and minor 1 its partition, so each call needs a major of its own:
    // a second disk on the same major would ask for a link that exists, which throws.
    Link(major, 0, disk);
    Link(major, 1, disk / (name + "1"));
  }
  // A device-mapper device built on another block device.
  void AddMapped(unsigned minor, const fs::path& under) {
    // The mapped device's own flag is 0 whatever lies below it. What it is built on shows through
    // the link in slaves/, here named after the partition.
    const fs::path dm = root() / "devices" / "virtual" / "block" / ("dm-" + std::to_string(minor));
    fs::create_directories(dm / "slaves");
    test::WriteFile((dm / "removable").string(), std::string("0\n"));
    fs::create_directory_symlink(under, dm / "slaves" / under.filename());
    Link(254, minor, dm);
  }
  fs::path Partition(const std::string& devicePath, const std::string& name) const {
    return root() / "devices" / devicePath / "block" / name / (name + "1");
  }
  // Passed to IsRemovableDevice as the sysfs root, so that the verdicts come from this tree and
  // not from the host's disks.
  std::string Root() const { return root().string(); }

 private:
  fs::path root() const { return dir_.Path(); }
  void Link(unsigned major, unsigned minor, const fs::path& to) {
    fs::create_directories(root() / "dev" / "block");
    fs::create_directory_symlink(
        to, root() / "dev" / "block" / (std::to_string(major) + ":" + std::to_string(minor)));
  }
  test::TempDir dir_;
};

TEST(RemovableMedia, TheDiskUnderThePartitionDecides) {
  FakeSysfs sys;
  sys.AddDisk("pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0", "sda", 8, "0");
  // The flag is 0 here as on sda, yet the table expects true: this path runs through usb2, sda's
  // through ata1. The sums give majors 108 and 208, apart from sda's 8.
  sys.AddDisk("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0", "sdb", 8 + 100,
              "0");
  sys.AddDisk("pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/host7/target7:0:0/7:0:0:0", "sdc", 8 + 200,
              "1");
  sys.AddDisk("platform/fe320000.mmc/mmc_host/mmc0/mmc0:aaaa", "mmcblk0", 179, "0");
  sys.AddDisk("pci0000:00/0000:00:1d.0/nvme/nvme0", "nvme0n1", 259, "0");
  sys.AddDisk("platform/floppy.0", "fd0", 2, "1");
  // 254:0 leads through slaves/sdb1 to the USB disk, 254:1 through slaves/sda1 to the SATA disk.
  sys.AddMapped(
      0,
      sys.Partition("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0", "sdb"));
  sys.AddMapped(1, sys.Partition("pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0", "sda"));
  struct Case {
    const char* what;
    BlockDevice device;
    bool removable;
  };
  // No link exists for 7:3, and that must read as false, not as an error.
  const Case cases[] = {
      {"SATA disk, partition", {8, 1}, false},
      {"SATA disk, whole", {8, 0}, false},
      {"USB hard disk, not flagged", {108, 1}, true},
      {"USB stick, flagged", {208, 1}, true},
      {"SD card", {179, 1}, true},
      {"NVMe disk", {259, 1}, false},
      {"floppy", {2, 0}, true},
      {"encrypted volume on the USB disk", {254, 0}, true},
      {"encrypted volume on the SATA disk", {254, 1}, false},
      {"a device sysfs does not know", {7, 3}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsRemovableDevice(c.device, sys.Root()), c.removable) << c.what;
}

TEST(RemovableMedia, AFilesystemWithoutABlockDeviceIsNotRemovable) {
  // /proc has no block device under it, and no mount source that is one.
  EXPECT_FALSE(BlockDeviceOf("/proc/self"));
  EXPECT_FALSE(IsOnRemovableMedia("/proc/self"));
  EXPECT_FALSE(BlockDeviceOf("relative/path"));
}

}  // namespace
}  // namespace corvelle::platform
