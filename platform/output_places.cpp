#include "platform/output_places.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/drives.h"

namespace corvelle::platform {

std::string FilesystemTypeOf(const std::string& path, const std::string& mountinfo) {
  const std::string dir = NearestExistingDirectory(path);
  struct stat st {};
  if (dir.empty() || ::stat(dir.c_str(), &st) != 0) return {};
  const std::string wanted =
      std::to_string(::major(st.st_dev)) + ":" + std::to_string(::minor(st.st_dev));
  std::ifstream in(mountinfo);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string id, parent, number;
    fields >> id >> parent >> number;
    if (number != wanted) continue;
    const auto dash = line.find(" - ");
    if (dash == std::string::npos) return {};
    std::istringstream tail(line.substr(dash + 3));
    std::string type;
    tail >> type;
    return type;
  }
  return {};
}

bool IsSystemFilesystem(const std::string& fsType) {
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
  if (::stat(path.c_str(), &st) != 0) return {};
  if (S_ISFIFO(st.st_mode)) return "a pipe";
  if (S_ISCHR(st.st_mode)) return "a character device";
  if (S_ISBLK(st.st_mode)) return "a block device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return {};
}

}  // namespace corvelle::platform
