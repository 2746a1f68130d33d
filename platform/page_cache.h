#pragma once
// Whether a file's bytes are in the page cache: a job that may read a range
// twice (once ahead of a copy) does so only where the second read costs no
// disk reads.
#include <cstdint>

namespace corvelle::platform {

// True when every page of the file open at `fd` from `offset`, `count`
// bytes, is in the page cache (mincore on a mapping that is never touched).
// False when it cannot be told, or for an empty range.
bool RangeInPageCache(int fd, std::int64_t offset, std::int64_t count);

}  // namespace corvelle::platform
