#include "platform/file_descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace corvelle::platform {

void FileDescriptor::Reset(int fd) noexcept {
  if (fd_ >= 0 && fd_ != fd) {
    const int saved = errno;
    ::close(fd_);
    errno = saved;
  }
  fd_ = fd;
}

bool FileDescriptor::Close() noexcept {
  if (fd_ < 0) return true;
  return ::close(std::exchange(fd_, -1)) == 0;
}

}  // namespace corvelle::platform
