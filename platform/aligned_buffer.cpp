/*
 * Allocates page-aligned memory in whole pages and owns it until destruction.
 */
#include "platform/aligned_buffer.h"

#include <unistd.h>

#include <new>

namespace corvelle::platform {

AlignedBuffer::AlignedBuffer(std::size_t size) {
  const long page = ::sysconf(_SC_PAGESIZE);
  const std::size_t pageSize = page > 0 ? static_cast<std::size_t>(page) : 4096;
  // With 4096-byte pages, 1 becomes 4096 and 4097 becomes 8192.
  size_ = (size + pageSize - 1) / pageSize * pageSize;
  void* memory = nullptr;
  if (::posix_memalign(&memory, pageSize, size_) != 0) throw std::bad_alloc();
  data_.reset(static_cast<char*>(memory));
}

}  // namespace corvelle::platform
