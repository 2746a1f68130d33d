#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/drives.h"
#include "platform/extents.h"
#include "platform/file_descriptor.h"
#include "platform/files.h"
#include "platform/page_cache.h"
#include "platform/paths.h"
#include "platform/removable_media.h"
#include "platform/stream_files.h"

namespace corvelle::platform {
namespace {

// Takes a descriptor opened with O_NONBLOCK: keeps it, blocking again, when it
// is a regular file; else closes it (an empty descriptor). errno tells why a
// descriptor was not kept (EISDIR for a directory, EINVAL for a pipe or
// device).
FileDescriptor RegularFileOnly(FileDescriptor fd) {
  if (!fd) return fd;
  struct stat st {};
  int error = 0;
  if (::fstat(fd.Get(), &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  else if (::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK) != 0)
    error = errno;
  if (error == 0) return fd;
  fd.Reset();
  errno = error;
  return fd;
}

FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// A duplicate of a locked descriptor: the lock lasts as long as either.
class DescriptorHold final : public LockHold {
 public:
  explicit DescriptorHold(FileDescriptor fd) : fd_(std::move(fd)) {}

 private:
  FileDescriptor fd_;
};

class PosixFile final : public File {
 public:
  explicit PosixFile(FileDescriptor fd) : fd_(std::move(fd)) {}
  ~PosixFile() override { Close(); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::int64_t Read(void* buffer, std::int64_t count) override {
    auto* out = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
      const ssize_t n = ::read(fd_.Get(), out + done, static_cast<size_t>(count - done));
      if (n < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
        return done > 0 ? done : -1;
      }
      if (n == 0) break;
      done += n;
    }
    return done;
  }

  std::int64_t Write(const void* buffer, std::int64_t count) override {
    return WriteAll(fd_.Get(), buffer, count, error_);
  }

  std::int64_t ReadAt(void* buffer, std::int64_t count, std::int64_t offset) override {
    auto* out = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
      const ssize_t n =
          ::pread(fd_.Get(), out + done, static_cast<size_t>(count - done), offset + done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return done > 0 ? done : -1;
      }
      if (n == 0) break;
      done += n;
    }
    return done;
  }

  bool SeekTo(std::int64_t offset) override { return ::lseek(fd_.Get(), offset, SEEK_SET) >= 0; }
  bool SeekFromEnd(std::int64_t back) override { return ::lseek(fd_.Get(), -back, SEEK_END) >= 0; }

  bool Truncate(std::int64_t length) override {
    if (::ftruncate(fd_.Get(), length) == 0 && ::lseek(fd_.Get(), length, SEEK_SET) >= 0)
      return true;
    error_ = errno;
    return false;
  }

  std::int64_t Size() override {
    struct stat st {};
    return ::fstat(fd_.Get(), &st) == 0 ? st.st_size : -1;
  }

  void Reserve(std::int64_t length) override {
    if (length <= 0 || ::fallocate(fd_.Get(), FALLOC_FL_KEEP_SIZE, 0, length) == 0) return;
    // What a failed reservation did set aside (ext4 keeps a part of it on a
    // full disk) is given back: the writes then find their room as they
    // would have without it.
    const int error = errno;
    struct stat st {};
    if (::fstat(fd_.Get(), &st) == 0 && ::ftruncate(fd_.Get(), st.st_size) != 0) error_ = errno;
    errno = error;
  }

  bool InPageCache(std::int64_t offset, std::int64_t count) override {
    return RangeInPageCache(fd_.Get(), offset, count);
  }
  void WillRead(std::int64_t offset, std::int64_t count) override {
    ::posix_fadvise(fd_.Get(), offset, count, POSIX_FADV_WILLNEED);
  }

  std::optional<FileIdentity> Identity() override {
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0) return std::nullopt;
    return IdentityOf(st);
  }

  std::optional<FileStamp> Stamp() override {
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0) return std::nullopt;
    constexpr std::int64_t kNs = 1000000000;
    return FileStamp{st.st_size, st.st_mtim.tv_sec * kNs + st.st_mtim.tv_nsec,
                     st.st_ctim.tv_sec * kNs + st.st_ctim.tv_nsec};
  }

  bool Flush() override {
    if (!fd_ || !writable_) return static_cast<bool>(fd_.Get());
    if (::fsync(fd_.Get()) == 0 || errno == EINVAL || errno == EROFS) return true;
    error_ = errno;
    return false;
  }

  bool Close() override {
    // A filesystem that reports failures only at write-back (network, some
    // fuse) may report them here: the result counts.
    if (fd_.Close()) return true;
    error_ = errno;
    return false;
  }

  int LastError() const override { return error_; }

  bool SetLastWriteTime(std::time_t moment) override {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {moment, 0}};
    if (::futimens(fd_.Get(), times) == 0) return true;
    error_ = errno;
    return false;
  }

  std::unique_ptr<LockHold> HoldLock() override {
    if (!locked_ || !fd_) return nullptr;
    FileDescriptor copy(::fcntl(fd_.Get(), F_DUPFD_CLOEXEC, 0));
    return copy ? std::make_unique<DescriptorHold>(std::move(copy)) : nullptr;
  }
  void MarkLocked() { locked_ = true; }

  SystemCopy CopyFrom(File& source, std::int64_t sourceOffset, std::int64_t offset,
                      std::int64_t count) override {
    // Only between two files of this system; a wrapper must see the bytes.
    auto* from = dynamic_cast<PosixFile*>(&source);
    if (!from || !from->fd_ || !fd_) return {0, SystemCopy::Stop::Unsupported};
    loff_t in = sourceOffset;
    loff_t out = offset;
    SystemCopy copy;
    while (copy.copied < count) {
      const ssize_t n = ::copy_file_range(from->fd_.Get(), &in, fd_.Get(), &out,
                                          static_cast<size_t>(count - copy.copied), 0);
      if (n > 0) {
        copy.copied += n;
        continue;
      }
      if (n == 0) {
        copy.stop = SystemCopy::Stop::SourceEnd;
        return copy;
      }
      if (errno == EINTR) continue;
      error_ = errno;
      // Kernels and filesystems that cannot copy between these two files say
      // so with one of these before copying anything.
      const bool unsupported = errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                               errno == EOPNOTSUPP || errno == ENOTSUP;
      copy.stop = unsupported && copy.copied == 0 ? SystemCopy::Stop::Unsupported
                                                  : SystemCopy::Stop::Failed;
      return copy;
    }
    return copy;
  }

  void MarkWritable() { writable_ = true; }
  int Descriptor() const override { return fd_.Get(); }

 private:
  FileDescriptor fd_;
  bool writable_ = false;
  bool locked_ = false;
  int error_ = 0;
};

// What stands at `path` when a Replace may take its name: Created when the
// name may go (a regular file that is no input and no other job's, or a
// symbolic link, which is never followed).
CreateStatus CheckReplaceable(const std::string& path, std::span<const FileIdentity> inputs,
                              int& error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    error = errno;
    return errno == ENOENT ? CreateStatus::Created : CreateStatus::Failed;
  }
  if (S_ISLNK(st.st_mode)) return CreateStatus::Created;
  if (!S_ISREG(st.st_mode)) return CreateStatus::NotRegular;
  if (std::find(inputs.begin(), inputs.end(), IdentityOf(st)) != inputs.end())
    return CreateStatus::IsInput;
  // A file its owner may not write stays, although its name could go.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    error = errno;
    return CreateStatus::Failed;
  }
  // Opened for reading only, and only to see whether another job holds it.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return CreateStatus::Created;
  const bool held = ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  return held ? CreateStatus::Locked : CreateStatus::Created;
}

// Creates `path` anew for writing under `mode`: always a new, empty file
// (O_EXCL), so that nothing is written through a link or into a file that had
// the name. In Replace mode what had the name is checked, then loses it.
CreatedFile CreatePosixOutput(const std::string& path, CreateMode mode,
                              std::span<const FileIdentity> inputs) {
  CreatedFile out;
  // A few rounds cover another process putting something back in between.
  for (int round = 0; round < 8; ++round) {
    FileDescriptor fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd) {
      // A filesystem without locks still gets its file.
      const bool locked = ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0;
      auto file = std::make_unique<PosixFile>(std::move(fd));
      file->MarkWritable();
      if (locked) file->MarkLocked();
      out.file = std::move(file);
      out.status = CreateStatus::Created;
      return out;
    }
    const int error = errno;
    if (error != EEXIST) {
      out.error = error;
      return out;
    }
    if (mode == CreateMode::Exclusive) {
      out.status = CreateStatus::Exists;
      return out;
    }
    out.status = CheckReplaceable(path, inputs, out.error);
    if (out.status != CreateStatus::Created) return out;
    out.status = CreateStatus::Failed;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      out.error = errno;
      return out;
    }
  }
  out.error = ELOOP;
  return out;
}

// Whether this process can link an unnamed file into place: through
// /proc/self/fd, which needs /proc mounted.
bool CanLinkUnnamed() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> OpenRead(const std::string& path) override {
    // Non-blocking, so that a pipe or device named like a volume cannot hang
    // the open; only regular files are read.
    FileDescriptor fd =
        RegularFileOnly(FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)));
    if (!fd) return nullptr;
    return std::make_unique<PosixFile>(std::move(fd));
  }

  std::unique_ptr<File> OpenStream(const std::string& path) override {
    return OpenInputStream(path);
  }

  std::unique_ptr<File> OpenToExtend(const std::string& path) override {
    FileDescriptor fd = RegularFileOnly(
        FileDescriptor(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)));
    if (!fd) return nullptr;
    auto file = std::make_unique<PosixFile>(std::move(fd));
    file->MarkWritable();
    return file;
  }

  // Non-blocking for the same reason as OpenRead: a pipe named like the
  // output would hold the open until a reader comes.
  CreatedFile CreateOutput(const std::string& path, CreateMode mode,
                           std::span<const FileIdentity> inputs) override {
    return CreatePosixOutput(path, mode, inputs);
  }

  // Unnamed (O_TMPFILE) where the filesystem has it: nothing can be put at a
  // name the restore writes, and a killed job leaves nothing behind.
  PendingFile CreatePending(const std::string& path) override {
    std::string dir = DirectoryPart(path);
    if (dir.empty()) dir = ".";
    FileDescriptor fd(CanLinkUnnamed() ? ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)
                                       : -1);
    if (!fd) return FileSystem::CreatePending(path);
    auto file = std::make_unique<PosixFile>(std::move(fd));
    file->MarkWritable();
    PendingFile pending;
    pending.identity = file->Identity();
    pending.file = std::move(file);
    pending.status = CreateStatus::Created;
    return pending;
  }

  int NamePending(PendingFile& pending, const std::string& path, CreateMode mode) override {
    if (!pending.hiddenPath.empty()) return FileSystem::NamePending(pending, path, mode);
    const int fd = pending.file ? pending.file->Descriptor() : -1;
    if (fd < 0) return EBADF;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const auto link = [&](const std::string& to) {
      return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                            : errno;
    };
    if (mode == CreateMode::Exclusive) return link(path);
    // A replacing name goes through a hidden one of this job's own, renamed
    // over the final name while it still leads to this file.
    const std::string hidden = HiddenPathFor(path);
    for (int round = 0; round < 8; ++round) {
      const int linked = link(hidden);
      if (linked == EEXIST) {
        int error = 0;
        if (CheckReplaceable(hidden, {}, error) != CreateStatus::Created) return EEXIST;
        ::unlink(hidden.c_str());
        continue;
      }
      if (linked != 0) return linked;
      pending.hiddenPath = hidden;
      const int named = FileSystem::NamePending(pending, path, mode);
      if (named == 0) pending.hiddenPath.clear();
      return named;
    }
    return ELOOP;
  }

  int MoveIntoPlace(const std::string& from, const std::string& to, CreateMode mode) override {
    if (mode == CreateMode::Replace) return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A filesystem without the no-replace rename: a hard link fails on any
    // existing name as well; one without hard links gets the plain test.
    if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()), 0;
    if (errno == EEXIST) return EEXIST;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  std::optional<FileIdentity> EntryIdentity(const std::string& path) override {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return IdentityOf(st);
  }

  bool FileExists(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  bool DirectoryExists(const std::string& path) override {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  std::optional<std::vector<std::string>> EntryNames(const std::string& directory,
                                                     std::size_t limit) override {
    std::error_code error;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
      if (names.size() == limit) return std::nullopt;
      names.push_back(entry->path().filename().string());
    }
    if (error) return std::nullopt;
    return names;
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
    return IdentityOf(st);
  }

  bool Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

  std::int64_t DriveCapacity(const std::string& path) override { return QueryDrive(path).capacity; }
  std::int64_t DriveFreeBytes(const std::string& path) override {
    return QueryDrive(path).freeBytes;
  }
  std::optional<std::int64_t> LargestFileSize(const std::string& path) override {
    return platform::LargestFileSize(path);
  }

  int FlushDrive(const std::string& path) override {
    // syncfs writes out the whole filesystem, the directory entries of the
    // files too, and reports a write-back that failed since they were written.
    const std::string dir = NearestExistingDirectory(path);
    if (dir.empty()) return ENOENT;
    const FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return errno;
    return ::syncfs(fd.Get()) == 0 ? 0 : errno;
  }

  bool IsRemovable(const std::string& path) override { return IsOnRemovableMedia(path); }

  bool CopiesShare(File& source, const std::string& directory) override {
    auto* from = dynamic_cast<PosixFile*>(&source);
    return from && from->Descriptor() >= 0 && CopiesShareExtents(from->Descriptor(), directory);
  }

  void Sleep(std::int32_t ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

}  // namespace

std::string SystemErrorText(int error) {
  if (error == 0) return "unknown error";
  char buffer[256];
  return ::strerror_r(error, buffer, sizeof buffer);  // the GNU form returns the text
}

FileSystem& SystemFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace corvelle::platform
