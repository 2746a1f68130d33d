/*
 * Decides whether a path lies on removable media by finding its block device number and then
 * examining that device in sysfs. BlockDeviceOf supplies the number; RemovableAt tests one disk
 * and RemovableBelow repeats the test for the devices it is built on, the two calling each other.
 * A device that cannot be looked up counts as not removable.
 */
#include "platform/removable_media.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>

#include "platform/mounts.h"

namespace corvelle::platform {
namespace {

namespace fs = std::filesystem;

std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

bool RemovableBelow(const fs::path& device, int depth);

// `device` is a canonical sysfs directory of a block device or partition.
bool RemovableAt(const fs::path& device, int depth) {
  std::error_code ec;
  // A partition such as sda1 is judged by its parent directory sda, where the removable flag is.
  const fs::path disk = fs::exists(device / "partition", ec) ? device.parent_path() : device;
  if (FirstLine(disk / "removable") == "1") return true;
  const std::string name = disk.filename().string();
  if (name.rfind("mmcblk", 0) == 0) return true;
  // A canonical sysfs path names the buses on the way, so an element like "usb1" marks a USB disk
  // even when its flag is 0.
  for (const auto& part : disk)
    if (part.string().rfind("usb", 0) == 0 || part == "mmc_host") return true;
  return RemovableBelow(disk, depth);
}

// Device mapper, md and the like: the devices they are built on.
bool RemovableBelow(const fs::path& disk, int depth) {
  // The limit ends the mutual recursion; devices five levels below the first are still tested,
  // deeper ones are not.
  if (depth > 4) return false;
  std::error_code ec;
  for (const auto& slave : fs::directory_iterator(disk / "slaves", ec)) {
    const fs::path target = fs::canonical(slave.path(), ec);
    if (!ec && RemovableAt(target, depth + 1)) return true;
  }
  return false;
}

}  // namespace

std::optional<BlockDevice> BlockDeviceOf(const std::string& path, const std::string& mountinfo) {
  const std::optional<dev_t> device = DeviceOfNearestDirectory(path);
  if (!device) return std::nullopt;
  if (::major(*device) != 0) return BlockDevice{::major(*device), ::minor(*device)};
  // An anonymous device number: the mount's source may still be a block device.
  const std::optional<MountEntry> mount = MountOf(path, mountinfo);
  struct stat dev {};
  if (!mount || ::stat(mount->source.c_str(), &dev) != 0 || !S_ISBLK(dev.st_mode))
    return std::nullopt;
  // st_rdev is the device the node stands for; st_dev would be the filesystem holding the node.
  return BlockDevice{::major(dev.st_rdev), ::minor(dev.st_rdev)};
}

bool IsRemovableDevice(BlockDevice device, const std::string& sysRoot) {
  std::error_code ec;
  const fs::path link = fs::path(sysRoot) / "dev" / "block" /
                        (std::to_string(device.major) + ":" + std::to_string(device.minor));
  const fs::path target = fs::canonical(link, ec);
  return !ec && RemovableAt(target, 0);
}

bool IsOnRemovableMedia(const std::string& path) {
  const std::optional<BlockDevice> device = BlockDeviceOf(path);
  return device && IsRemovableDevice(*device);
}

}  // namespace corvelle::platform
