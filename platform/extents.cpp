/*
 * Measures how much of a file lies in shared extents, and uses that to find out whether copies
 * into a directory share storage. The probe copies the start of the source into an unnamed
 * temporary file, then reads that file's extent map. A successful copy alone proves nothing,
 * because the system may have duplicated the bytes.
 */
#include "platform/extents.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/file_descriptor.h"

namespace corvelle::platform {
namespace {

constexpr unsigned kExtentsPerCall = 64;

}  // namespace

std::optional<std::int64_t> SharedBytesOfDescriptor(int fd) {
  std::vector<char> storage(sizeof(fiemap) + kExtentsPerCall * sizeof(fiemap_extent));
  auto* map = reinterpret_cast<fiemap*>(storage.data());
  std::int64_t shared = 0;
  std::uint64_t start = 0;
  for (;;) {
    // The kernel writes its answers into this same buffer, so the request is cleared and rebuilt
    // for each batch.
    std::fill(storage.begin(), storage.end(), 0);
    map->fm_start = start;
    map->fm_length = FIEMAP_MAX_OFFSET - start;
    map->fm_extent_count = kExtentsPerCall;
    // A failure in a later batch also discards the sum so far, so a partial total is never
    // returned.
    if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0) return std::nullopt;
    if (map->fm_mapped_extents == 0) return shared;
    bool last = false;
    for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
      const fiemap_extent& extent = map->fm_extents[i];
      if (extent.fe_flags & FIEMAP_EXTENT_SHARED)
        shared += static_cast<std::int64_t>(extent.fe_length);
      // The next batch begins where the last extent seen ends; without this the loop would fetch
      // the same extents again.
      start = extent.fe_logical + extent.fe_length;
      if (extent.fe_flags & FIEMAP_EXTENT_LAST) last = true;
    }
    if (last || map->fm_mapped_extents < kExtentsPerCall) return shared;
  }
}

std::optional<std::int64_t> SharedBytes(const std::string& path) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return std::nullopt;
  return SharedBytesOfDescriptor(file.Get());
}

bool CopiesShareExtents(int sourceFd, const std::string& directory) {
  struct stat st {};
  if (::fstat(sourceFd, &st) != 0 || st.st_size <= 0) return false;
  // The unnamed file disappears when the descriptor closes, so no return path needs cleanup.
  const FileDescriptor probe(
      ::open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (!probe) return false;
  // A few blocks from the start: a filesystem shares whole blocks only, and a
  // source shorter than one shares its only, partial, block.
  const auto count = static_cast<std::size_t>(std::min<std::int64_t>(st.st_size, 64 * 1024));
  // Explicit offsets leave the source descriptor's own position unmoved.
  loff_t in = 0;
  loff_t out = 0;
  const ssize_t copied = ::copy_file_range(sourceFd, &in, probe.Get(), &out, count, 0);
  if (copied <= 0) return false;
  const std::optional<std::int64_t> shared = SharedBytesOfDescriptor(probe.Get());
  return shared && *shared > 0;
}

}  // namespace corvelle::platform
