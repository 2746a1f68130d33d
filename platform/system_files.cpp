#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/drives.h"
#include "platform/files.h"

namespace corvelle::platform {
namespace {

// Takes a descriptor opened with O_NONBLOCK: keeps it, blocking again, when it
// is a regular file; else closes it. -1 when it is not kept.
int RegularFileOnly(int fd) {
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { Close(); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::int64_t Read(void* buffer, std::int64_t count) override {
    auto* out = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
      const ssize_t n = ::read(fd_, out + done, static_cast<size_t>(count - done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return done > 0 ? done : -1;
      }
      if (n == 0) break;
      done += n;
    }
    return done;
  }

  std::int64_t Write(const void* buffer, std::int64_t count) override {
    const auto* in = static_cast<const char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
      const ssize_t n = ::write(fd_, in + done, static_cast<size_t>(count - done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return done > 0 ? done : -1;
      }
      if (n == 0) break;
      done += n;
    }
    if (done > 0) StartWriteBack(done);
    return done;
  }

  bool SeekTo(std::int64_t offset) override { return ::lseek(fd_, offset, SEEK_SET) >= 0; }
  bool SeekFromEnd(std::int64_t back) override { return ::lseek(fd_, -back, SEEK_END) >= 0; }

  bool Truncate(std::int64_t length) override {
    return ::ftruncate(fd_, length) == 0 && ::lseek(fd_, length, SEEK_SET) >= 0;
  }

  std::int64_t Size() override {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? st.st_size : -1;
  }

  std::optional<FileIdentity> Identity() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  }

  bool Flush() override {
    if (fd_ < 0 || !writable_) return fd_ >= 0;
    return ::fsync(fd_) == 0 || errno == EINVAL || errno == EROFS;
  }

  bool Close() override {
    if (fd_ < 0) return true;
    const bool flushed = Flush();
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return flushed && closed;
  }

  void MarkWritable() { writable_ = true; }

 private:
  // Starts the disk's write-back of what was written so far, without waiting,
  // so that the flush at the close finds little left to do.
  void StartWriteBack(std::int64_t written) {
    pending_ += written;
    if (pending_ < kWriteBackChunk) return;
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (end > 0) ::sync_file_range(fd_, end - pending_ > 0 ? end - pending_ : 0, pending_, SYNC_FILE_RANGE_WRITE);
    pending_ = 0;
  }

  static constexpr std::int64_t kWriteBackChunk = 8 << 20;
  std::int64_t pending_ = 0;
  int fd_;
  bool writable_ = false;
};

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> OpenRead(const std::string& path) override {
    // Non-blocking, so that a pipe or device named like a volume cannot hang
    // the open; only regular files are read.
    const int fd = RegularFileOnly(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFile>(fd);
  }

  std::unique_ptr<File> Create(const std::string& path) override {
    // Non-blocking for the same reason as OpenRead: a pipe named like the
    // output would hold the open until a reader comes. Only regular files are
    // created or replaced.
    const int fd = RegularFileOnly(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666));
    if (fd < 0) return nullptr;
    auto file = std::make_unique<PosixFile>(fd);
    file->MarkWritable();
    return file;
  }

  bool FileExists(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  bool DirectoryExists(const std::string& path) override {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  std::int64_t FileSize(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
  }

  std::optional<std::time_t> LastWriteTime(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_mtime;
  }

  std::optional<FileIdentity> Identity(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  }

  bool Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

  std::int32_t DriveCapacity(const std::string& path) override { return QueryDrive(path).capacity; }
  std::int32_t DriveFreeBytes(const std::string& path) override { return QueryDrive(path).freeBytes; }

  void Sleep(std::int32_t ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace corvelle::platform
