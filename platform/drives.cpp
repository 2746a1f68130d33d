/*
 * Answers questions about the filesystem that holds a path, even when the path itself does not
 * exist yet. Each query first walks up to the nearest existing directory and then asks the system
 * about that one. Without such a directory, or when the system call fails, the result is the
 * failure value: -1 in both drive fields, or no limit.
 */
#include "platform/drives.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <limits>

#include "platform/paths.h"

namespace corvelle::platform {
namespace {

// Blocks of `size` bytes, held within 64 bits for a filesystem that reports
// more than that.
std::int64_t Bytes(unsigned long long blocks, unsigned long long size) {
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
  // Dividing first avoids overflow in the product: with 4096-byte blocks, 2251799813685248 of them
  // would make 2^63, one past the maximum, and are capped.
  if (size != 0 && blocks > kMax / size) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(blocks * size);
}

// statfs f_type of FAT12/16/32 (vfat and msdos alike); exFAT has no 4 GiB limit.
constexpr unsigned long kMsdosMagic = 0x4d44;
constexpr std::int64_t kFatLargestFile = 4294967295;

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
    // The root is the last candidate; stopping here ends the walk even if it cannot be examined.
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
  // Block counts are in fragment units; the block size stands in when the fragment size is
  // reported as zero.
  const auto frsize = static_cast<unsigned long long>(vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize);
  return DriveInfo{Bytes(vfs.f_blocks, frsize), Bytes(vfs.f_bavail, frsize)};
}

std::optional<std::int64_t> LargestFileSize(const std::string& path) {
  const std::string dir = NearestExistingDirectory(path);
  if (dir.empty()) return std::nullopt;
  struct statfs info {};
  if (::statfs(dir.c_str(), &info) != 0) return std::nullopt;
  if (static_cast<unsigned long>(info.f_type) == kMsdosMagic) return kFatLargestFile;
  return std::nullopt;
}

}  // namespace corvelle::platform
