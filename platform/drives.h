#pragma once
// The "drive" of a path: the mounted filesystem that holds it.
#include <cstdint>
#include <string>

namespace corvelle::platform {

struct DriveInfo {
  std::int32_t capacity = -1;   // total bytes, clamped to 2147483647; -1 on failure
  std::int32_t freeBytes = -1;  // bytes an unprivileged writer may use, clamped; -1 on failure
};

// Queries the filesystem of the nearest existing ancestor directory of the
// path. A relative or empty path has no drive and fails.
DriveInfo QueryDrive(const std::string& path);

// The nearest existing directory at or above the path; "" when there is none.
std::string NearestExistingDirectory(const std::string& path);

}  // namespace corvelle::platform
