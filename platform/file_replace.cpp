#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/file_descriptor.h"
#include "platform/paths.h"

namespace corvelle::platform {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

std::string DirectoryOf(const std::string& path) {
  const std::string dir = DirectoryPart(path);
  return dir.empty() ? "." : dir;
}

std::error_code WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, std::error_code& error) {
  error.clear();
  // Non-blocking: a pipe or a device at the name must not hold the open
  // (and the program's start) until a writer comes. Only a regular file is read.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) {
    if (errno != ENOENT && errno != ENOTDIR) error = LastError();  // no such file
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    error = LastError();
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    error = std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory
                                                     : std::errc::invalid_argument);
    return std::nullopt;
  }
  if (::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK) != 0) {
    error = LastError();
    return std::nullopt;
  }
  std::string contents;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = LastError();
      return std::nullopt;
    }
    if (n == 0) break;
    contents.append(buffer, static_cast<size_t>(n));
  }
  return contents;
}

std::error_code ReplaceFileContents(const std::string& path, std::string_view contents) {
  // A file its owner made read-only stays as it is, although the rename
  // below would get past its mode.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return LastError();
  const std::string dir = DirectoryOf(path);
  std::string temp = WithTrailingSeparator(dir) + "." + FileNamePart(path) + ".XXXXXX";
  FileDescriptor fd(::mkstemp(temp.data()));
  if (fd.Get() < 0) return LastError();
  std::error_code error;
  auto fail = [&](std::error_code e) {
    ::unlink(temp.c_str());
    return e;
  };

  // The new file takes the old one's mode and owner; a new file gets the
  // usual mode for a user's document (mkstemp's 0600 masked like open's 0666).
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    if (::fchmod(fd.Get(), old.st_mode & 07777) != 0) return fail(LastError());
    if (::fchown(fd.Get(), old.st_uid, old.st_gid) != 0) {
      // Only a privileged process may give a file away; keep ours then.
    }
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd.Get(), 0666 & ~mask) != 0) return fail(LastError());
  }

  if ((error = WriteAll(fd.Get(), contents))) return fail(error);
  if (::fsync(fd.Get()) != 0) return fail(LastError());
  if (!fd.Close()) return fail(LastError());
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail(LastError());

  // Make the rename itself durable.
  FileDescriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.Get() >= 0) ::fsync(dirFd.Get());
  return {};
}

std::string ResolveLinks(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return path;
  const auto target = std::filesystem::canonical(path, ec);
  return ec ? path : target.string();
}

FileLock::FileLock(const std::string& path) {
  const std::string lockPath =
      WithTrailingSeparator(DirectoryOf(path)) + "." + FileNamePart(path) + ".lock";
  fd_.Reset(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!fd_) {
    error_ = LastError();
    return;
  }
  while (::flock(fd_.Get(), LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    error_ = LastError();
    fd_.Reset();
    return;
  }
}

// Closing releases the lock.
FileLock::~FileLock() = default;

}  // namespace corvelle::platform
