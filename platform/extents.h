#pragma once
// Which bytes of a file share their blocks with another file (reflink copies
// on XFS, clones on btrfs), as the filesystem's extent map (FIEMAP) tells.
#include <cstdint>
#include <optional>
#include <string>

namespace corvelle::platform {

// Bytes of the file at `path` that lie in extents marked shared; nullopt
// when the filesystem gives no extent map.
std::optional<std::int64_t> SharedBytes(const std::string& path);
// The same for an open descriptor.
std::optional<std::int64_t> SharedBytesOfDescriptor(int fd);

// True when a copy of the first bytes of the file open at `sourceFd` into a
// new unnamed file in `directory` (copy_file_range) shares the source's
// extents instead of copying them. Tried, never guessed from the
// filesystem's name: the same filesystem, and one that shares on copies.
bool CopiesShareExtents(int sourceFd, const std::string& directory);

}  // namespace corvelle::platform
