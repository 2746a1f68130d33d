/*
 * Maps the range in stretches and asks mincore about each, stopping at the first page that is not
 * resident.
 */
#include "platform/page_cache.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace corvelle::platform {

bool RangeInPageCache(int fd, std::int64_t offset, std::int64_t count) {
  if (fd < 0 || offset < 0 || count <= 0) return false;
  const std::int64_t page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0) return false;
  // A stretch at a time keeps the map and its vector small on any file.
  constexpr std::int64_t kStretch = std::int64_t{256} << 20;
  std::vector<unsigned char> resident;
  // mmap needs a page-aligned offset, so the start is rounded down: with 4096-byte pages, offset
  // 5000 starts at 4096.
  for (std::int64_t at = offset / page * page; at < offset + count; at += kStretch) {
    const std::int64_t length = std::min(kStretch, offset + count - at);
    void* map = ::mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_SHARED, fd, at);
    if (map == MAP_FAILED) return false;
    // mincore writes one byte per page, a partial last page included: 5000 bytes need two entries.
    resident.assign(static_cast<std::size_t>((length + page - 1) / page), 0);
    const bool told = ::mincore(map, static_cast<std::size_t>(length), resident.data()) == 0;
    ::munmap(map, static_cast<std::size_t>(length));
    // Only the lowest bit of each byte tells residency.
    if (!told || std::any_of(resident.begin(), resident.end(),
                             [](unsigned char pageFlags) { return (pageFlags & 1) == 0; }))
      return false;
  }
  return true;
}

}  // namespace corvelle::platform
