#pragma once
// Whether a path lives on media a user can take away: a stick, a card, a
// floppy. Only there does a job flush at its end; fixed disks are left to the
// kernel's write-back.
#include <optional>
#include <string>

namespace corvelle::platform {

struct BlockDevice {
  unsigned major = 0;
  unsigned minor = 0;
};

// The block device that holds the filesystem of the nearest existing
// directory at or above `path`. A filesystem whose own device number names no
// block device (btrfs subvolumes, a fuse mount) is looked up by its source in
// `mountinfo`. nullopt for filesystems without one (tmpfs, network, proc).
std::optional<BlockDevice> BlockDeviceOf(const std::string& path,
                                         const std::string& mountinfo = "/proc/self/mountinfo");

// Removable: the disk (the partition's parent) has `removable` set in sysfs,
// or sits on a USB bus, or is an SD/MMC card; a device-mapper or md device is
// removable when one of the devices under it is. Unknown devices are fixed.
bool IsRemovableDevice(BlockDevice device, const std::string& sysRoot = "/sys");

bool IsOnRemovableMedia(const std::string& path);

}  // namespace corvelle::platform
