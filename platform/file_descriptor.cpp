/*
 * Closes owned descriptors and completes writes that the system cuts short.
 */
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
  // The member is emptied before closing, so even after a failure the destructor cannot close a
  // reused number.
  return ::close(std::exchange(fd_, -1)) == 0;
}

std::int64_t WriteAll(int fd, const void* buffer, std::int64_t count, int& error) {
  const auto* in = static_cast<const char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, in + done, static_cast<size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return done > 0 ? done : -1;
    }
    // A write that stores nothing ends the loop instead of spinning; error stays untouched.
    if (n == 0) break;
    done += n;
  }
  return done;
}

}  // namespace corvelle::platform
