#pragma once
// Files and drives as the engine uses them, behind one interface so that the
// tests can put a simulated removable drive in place of the real one.
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace corvelle::platform {

// Device and inode: two paths that give the same identity name one file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// An open file. Closed when the object goes away.
class File {
 public:
  virtual ~File() = default;
  // Bytes read (0 at the end), or -1 on failure.
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  // Bytes stored, which may be fewer than asked (a full disk); -1 when none
  // could be stored because of a failure.
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  // Moves to an absolute offset; false on failure.
  virtual bool SeekTo(std::int64_t offset) = 0;
  // Moves to an offset from the end; false on failure.
  virtual bool SeekFromEnd(std::int64_t offsetBack) = 0;
  // Cuts the file to the given length and moves to its end.
  virtual bool Truncate(std::int64_t length) = 0;
  // Current size of the open file, -1 on failure.
  virtual std::int64_t Size() = 0;
  virtual std::optional<FileIdentity> Identity() = 0;
  // Pushes written data to the medium; false when it may not be stored (a
  // full disk can show here first on some filesystems).
  virtual bool Flush() = 0;
  // Closes; false when the data may not be stored. Closing twice is harmless.
  virtual bool Close() = 0;
};

// The services of the system that the volume operations call.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens for reading; others may read the file but not write it.
  virtual std::unique_ptr<File> OpenRead(const std::string& path) = 0;
  // Creates the file anew for writing, replacing a file of that name.
  virtual std::unique_ptr<File> Create(const std::string& path) = 0;
  // True when a file (not a directory) exists at the path.
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool DirectoryExists(const std::string& path) = 0;
  // Size from the directory entry, -1 when it cannot be read.
  virtual std::int64_t FileSize(const std::string& path) = 0;
  // Last-write time from the directory entry.
  virtual std::optional<std::time_t> LastWriteTime(const std::string& path) = 0;
  virtual std::optional<FileIdentity> Identity(const std::string& path) = 0;
  virtual bool Remove(const std::string& path) = 0;
  // Capacity and free bytes of the drive that holds the path, clamped to
  // 2147483647; -1 when the query fails.
  virtual std::int32_t DriveCapacity(const std::string& path) = 0;
  virtual std::int32_t DriveFreeBytes(const std::string& path) = 0;
  virtual void Sleep(std::int32_t milliseconds) = 0;
};

// The real system.
FileSystem& SystemFileSystem();

}  // namespace corvelle::platform
