#include "platform/drives.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <limits>

#include "platform/paths.h"

namespace corvelle::platform {
namespace {

std::int32_t Clamp(unsigned long long bytes) {
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(bytes > kMax ? kMax : bytes);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string NearestExistingDirectory(const std::string& path) {
  if (path.empty() || path.front() != kPathSeparator) return {};
  std::string candidate = path;
  while (!candidate.empty()) {
    if (IsDirectory(candidate)) return candidate;
    if (candidate == "/") break;
    while (EndsWithSeparator(candidate) && candidate.size() > 1) candidate.pop_back();
    candidate = DirectoryPart(candidate);
  }
  return {};
}

DriveInfo QueryDrive(const std::string& path) {
  const std::string dir = NearestExistingDirectory(path);
  if (dir.empty()) return {};
  struct statvfs vfs {};
  if (::statvfs(dir.c_str(), &vfs) != 0) return {};
  const auto frsize = static_cast<unsigned long long>(vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize);
  return DriveInfo{Clamp(static_cast<unsigned long long>(vfs.f_blocks) * frsize),
                   Clamp(static_cast<unsigned long long>(vfs.f_bavail) * frsize)};
}

}  // namespace corvelle::platform
