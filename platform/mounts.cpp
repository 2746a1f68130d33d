/*
 * Finds the mount that holds a path by device number: stat on the nearest existing directory gives
 * major:minor, and the first table line with that number supplies the type and source.
 */
#include "platform/mounts.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

#include "platform/drives.h"

namespace corvelle::platform {

std::optional<dev_t> DeviceOfNearestDirectory(const std::string& path) {
  const std::string dir = NearestExistingDirectory(path);
  struct stat st {};
  if (dir.empty() || ::stat(dir.c_str(), &st) != 0) return std::nullopt;
  return st.st_dev;
}

std::optional<MountEntry> MountOf(const std::string& path, const std::string& mountinfo) {
  const std::optional<dev_t> device = DeviceOfNearestDirectory(path);
  if (!device) return std::nullopt;
  const std::string wanted =
      std::to_string(::major(*device)) + ":" + std::to_string(::minor(*device));
  std::ifstream in(mountinfo);
  for (std::string line; std::getline(in, line);) {
    // id parent major:minor root mountpoint options [optional...] - type source super
    std::istringstream fields(line);
    std::string id, parent, number;
    fields >> id >> parent >> number;
    if (number != wanted) continue;
    // The number of optional fields varies, so the type is found by the separator, not by
    // position: in "36 35 8:1 / /mnt rw shared:1 - ext4 /dev/sdb1 rw" the tail starts at "ext4".
    const auto dash = line.find(" - ");
    if (dash == std::string::npos) return std::nullopt;
    std::istringstream tail(line.substr(dash + 3));
    MountEntry entry;
    tail >> entry.type >> entry.source;
    return entry;
  }
  return std::nullopt;
}

}  // namespace corvelle::platform
