/*
 * Sorts output paths by two separate questions: which filesystem type the mount table gives for
 * the path's directory, and what kind of file stat finds at the path itself.
 */
#include "platform/output_places.h"

#include <sys/stat.h>

#include <array>
#include <optional>
#include <string_view>

#include "platform/mounts.h"

namespace corvelle::platform {

std::string FilesystemTypeOf(const std::string& path, const std::string& mountinfo) {
  const std::optional<MountEntry> mount = MountOf(path, mountinfo);
  return mount ? mount->type : std::string();
}

bool IsSystemFilesystem(const std::string& fsType) {
  // Types are compared exactly, and one not listed, such as "tmpfs" or the "" of an unknown mount,
  // does not count as a system filesystem.
  static constexpr std::array<std::string_view, 12> kSystem = {
      "devtmpfs", "devpts",  "proc",       "sysfs",  "cgroup",   "cgroup2",
      "debugfs",  "tracefs", "securityfs", "mqueue", "configfs", "efivarfs"};
  for (const std::string_view type : kSystem)
    if (fsType == type) return true;
  return false;
}

bool IsSpecialFile(const std::string& path) { return !SpecialFileKind(path).empty(); }

std::string SpecialFileKind(const std::string& path) {
  struct stat st {};
  // A path that does not exist yet gives "", so IsSpecialFile is false for it.
  if (::stat(path.c_str(), &st) != 0) return {};
  if (S_ISFIFO(st.st_mode)) return "a pipe";
  if (S_ISCHR(st.st_mode)) return "a character device";
  if (S_ISBLK(st.st_mode)) return "a block device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return {};
}

}  // namespace corvelle::platform
