#include "platform/stream_files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_descriptor.h"

namespace corvelle::platform {
namespace {

// A pipe of the default 64 KiB keeps the program at its other end waiting
// while a run of 1 MiB is written out or read in; one that holds a run lets
// both go on at once. Where the system does not allow it, the pipe stays as
// it is.
void GrowPipe(int fd) {
  struct stat st {};
  constexpr int kRun = 1 << 20;
  if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && ::fcntl(fd, F_GETPIPE_SZ) < kRun)
    ::fcntl(fd, F_SETPIPE_SZ, kRun);
}

// A descriptor read or written in order only.
class StreamFile final : public File {
 public:
  explicit StreamFile(FileDescriptor fd) : fd_(std::move(fd)) {}
  ~StreamFile() override { Close(); }
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;

  // What the writer has written so far, up to `count` bytes: one read, so
  // that a caller can look for a stop request between the pieces.
  std::int64_t Read(void* buffer, std::int64_t count) override {
    for (;;) {
      const ssize_t n = ::read(fd_.Get(), buffer, static_cast<size_t>(count));
      if (n >= 0) {
        position_ += n;
        return n;
      }
      if (errno == EINTR) continue;
      error_ = errno;
      return -1;
    }
  }

  std::int64_t Write(const void* buffer, std::int64_t count) override {
    const std::int64_t done = WriteAll(fd_.Get(), buffer, count, error_);
    if (done > 0) position_ += done;
    return done;
  }

  bool WaitReadable(int milliseconds) override {
    struct pollfd one {
      fd_.Get(), POLLIN, 0
    };
    const int ready = ::poll(&one, 1, milliseconds);
    return ready != 0;  // data, the end, an error, or a failed poll: a read will tell
  }

  // A stream is only ever where it is.
  bool SeekTo(std::int64_t offset) override { return offset == position_; }
  bool SeekFromEnd(std::int64_t) override { return false; }
  bool Truncate(std::int64_t) override { return false; }
  std::int64_t Size() override { return -1; }

  std::optional<FileIdentity> Identity() override {
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
  }

  bool Flush() override { return static_cast<bool>(fd_.Get()); }

  bool Close() override {
    if (fd_.Close()) return true;
    error_ = errno;
    return false;
  }

  int LastError() const override { return error_; }

 private:
  FileDescriptor fd_;
  int error_ = 0;
  std::int64_t position_ = 0;  // bytes read or written so far
};

}  // namespace

bool IsStreamPath(const std::string& path) {
  if (path == kStandardStream) return true;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode);
}

std::unique_ptr<File> OpenInputStream(const std::string& path) {
  // A duplicate, so that closing the stream leaves the process's own
  // descriptor alone.
  FileDescriptor fd(path == kStandardStream ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                            : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return nullptr;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || S_ISDIR(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) errno = EISDIR;
    return nullptr;
  }
  GrowPipe(fd.Get());
  return std::make_unique<StreamFile>(std::move(fd));
}

std::unique_ptr<File> OpenStandardOutput() {
  // A reader that leaves is an error to handle, not a signal that kills the
  // job with its files half done.
  ::signal(SIGPIPE, SIG_IGN);
  FileDescriptor fd(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
  if (!fd) return nullptr;
  GrowPipe(fd.Get());
  return std::make_unique<StreamFile>(std::move(fd));
}

}  // namespace corvelle::platform
