#pragma once
// The kernel's table of mounts (/proc/self/mountinfo), looked up by the
// device number a stat of a path inside the mount gives.
#include <sys/types.h>

#include <optional>
#include <string>

namespace corvelle::platform {

struct MountEntry {
  std::string type;    // "ext4", "btrfs", "devtmpfs"
  std::string source;  // "/dev/sdb1", "tmpfs", as the table spells it
};

// The mount of the nearest existing directory at or above `path`, as
// `mountinfo` lists it; nullopt when it cannot be told.
std::optional<MountEntry> MountOf(const std::string& path,
                                  const std::string& mountinfo = "/proc/self/mountinfo");

// The device number of that directory; nullopt when there is none.
std::optional<dev_t> DeviceOfNearestDirectory(const std::string& path);

}  // namespace corvelle::platform
