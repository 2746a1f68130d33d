#pragma once
// One owned file descriptor, closed when its owner goes, on every way out.
#include <cstdint>
#include <utility>

namespace corvelle::platform {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  // Takes `fd`; -1 (a failed open) holds nothing.
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  ~FileDescriptor() { Reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Hands the descriptor over without closing it.
  [[nodiscard]] int Release() noexcept { return std::exchange(fd_, -1); }
  // Closes what it holds, leaving errno as it was (a failure to close is
  // for Close to report), and takes `fd`.
  void Reset(int fd = -1) noexcept;
  // Closes now: false, with errno set, when the system says the data may not
  // be stored. True when nothing is held.
  [[nodiscard]] bool Close() noexcept;

 private:
  int fd_ = -1;
};

// Writes `count` bytes to `fd`, going on after interruptions and short
// writes: the bytes written, fewer with `error` set when the system refused
// the rest, or -1 with `error` set when it refused them all.
std::int64_t WriteAll(int fd, const void* buffer, std::int64_t count, int& error);

}  // namespace corvelle::platform
