#pragma once
// A drive held in memory, for sources of many gigabytes. Its sources are a
// pattern in which every aligned 8-byte word names its own offset, so that a
// file holding runs of a source is kept as those runs, never as the bytes,
// and a test can tell exactly which source offsets a volume holds. Writes
// stop at the drive's capacity (ENOSPC) and, when one is set, at a largest
// file size (EFBIG), as a FAT32 disk does.
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace corvelle::test {

// The pattern's bytes from `offset`.
void FillPattern(char* out, std::int64_t offset, std::int64_t count);

class PatternDrive final : public platform::FileSystem {
 public:
  // A run of the pattern from `from`, or literal bytes.
  struct Piece {
    std::int64_t length = 0;
    std::optional<std::int64_t> from;
    std::string bytes;
  };
  struct Content {
    std::vector<Piece> pieces;
    std::int64_t size = 0;
    std::time_t written = 0;
    std::uint64_t inode = 0;
    bool counted = true;  // sources stand elsewhere: they take no room on the drive
  };

  // `root` is the drive's directory text, ending in "/"; no such directory
  // need exist on disk.
  PatternDrive(std::string root, std::int64_t capacity);

  std::string Path(const std::string& name) const { return root_ + name; }
  // A directory `name` in the drive's root, as a directory text.
  std::string AddDirectory(const std::string& name);
  // A source of `size` pattern bytes, last written at `written`.
  void AddSource(const std::string& name, std::int64_t size, std::time_t written);
  // Writes that would take a file past `bytes` fail with EFBIG; `reported`
  // says whether LargestFileSize tells it beforehand, as statfs does for FAT.
  void SetLargestFile(std::int64_t bytes, bool reported);

  // The names of the files on the drive, sorted.
  std::vector<std::string> Names() const;
  std::int64_t SizeOf(const std::string& name) const;
  // True when the file's bytes from `fileOffset` are `length` bytes of the
  // pattern from `sourceOffset`.
  bool HoldsPattern(const std::string& name, std::int64_t fileOffset, std::int64_t length,
                    std::int64_t sourceOffset) const;
  // The file's last `count` bytes (its record, for a volume).
  std::string Tail(const std::string& name, std::int64_t count) const;
  int Pauses() const { return pauses_; }

  // Used by the drive's files.
  // Of `wanted` bytes written at `at`, those the drive takes; `error` says
  // what stops the rest.
  std::int64_t Room(std::int64_t at, std::int64_t wanted, int& error) const;

  std::unique_ptr<platform::File> OpenRead(const std::string& path) override;
  platform::CreatedFile CreateOutput(const std::string& path, platform::CreateMode mode,
                                     std::span<const platform::FileIdentity> inputs) override;
  int MoveIntoPlace(const std::string& from, const std::string& to,
                    platform::CreateMode mode) override;
  std::optional<platform::FileIdentity> EntryIdentity(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  std::int64_t FileSize(const std::string& path) override;
  std::optional<std::time_t> LastWriteTime(const std::string& path) override;
  std::optional<platform::FileIdentity> Identity(const std::string& path) override;
  bool Remove(const std::string& path) override;
  std::int64_t DriveCapacity(const std::string& path) override;
  std::int64_t DriveFreeBytes(const std::string& path) override;
  std::optional<std::int64_t> LargestFileSize(const std::string& path) override;
  void Sleep(std::int32_t milliseconds) override;

 private:
  std::shared_ptr<Content> Find(const std::string& path) const;
  std::int64_t Used() const;

  std::string root_;
  std::int64_t capacity_;
  std::optional<std::int64_t> largest_;
  bool largestReported_ = false;
  std::map<std::string, std::shared_ptr<Content>> files_;  // by path
  std::vector<std::string> directories_;                   // with their "/"
  std::uint64_t nextInode_ = 1;
  int pauses_ = 0;
};

}  // namespace corvelle::test
