#pragma once
// The "drive" of a path: the mounted filesystem that holds it.
#include <cstdint>
#include <optional>
#include <string>

namespace corvelle::platform {

struct DriveInfo {
  std::int64_t capacity = -1;   // total bytes; -1 on failure
  std::int64_t freeBytes = -1;  // bytes an unprivileged writer may use; -1 on failure
};

// Queries the filesystem of the nearest existing ancestor directory of the
// path. A relative or empty path has no drive and fails.
DriveInfo QueryDrive(const std::string& path);

// The largest file, in bytes, that the filesystem holding the path can store,
// when its type says so: 4294967295 for the FAT family. nullopt when its type
// sets no such limit or cannot be read.
std::optional<std::int64_t> LargestFileSize(const std::string& path);

// The nearest existing directory at or above the path; "" when there is none.
std::string NearestExistingDirectory(const std::string& path);

}  // namespace corvelle::platform
