#pragma once
// A removable drive for tests: a real directory with a capacity, a shelf of
// disks that can be swapped in and out, an optional write failure after a
// number of bytes, and a record of the pauses the engine asked for. Paths
// outside the drive go to the real system.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/recording_system.h"

namespace corvelle::test {

class SimulatedDrive final : public ForwardingSystem {
 public:
  // `root` is the drive's mount point (an existing, empty directory); `shelf`
  // an existing directory where disks wait while out of the drive.
  SimulatedDrive(std::filesystem::path root, std::filesystem::path shelf, std::int64_t capacity);

  // Takes the disk out (onto the shelf) and puts a new, empty one in.
  void InsertNewDisk();
  // Puts disk `number` (1 = the first disk) back into the drive.
  void InsertDisk(int number);
  int CurrentDisk() const { return current_; }
  int DiskCount() const { return count_; }
  // Names of the files on a disk (the current one or one on the shelf).
  std::vector<std::string> FilesOnDisk(int number) const;

  // Bytes on the current disk; capacity less that is free.
  std::int64_t UsedBytes() const;
  // Writes on this drive fail once this many more bytes have been stored.
  void FailWritesAfter(std::int64_t bytes) { writeBudget_ = bytes; }
  // Reads on this drive fail (a bad sector) once this many more bytes were read.
  // Only bytes a read returned count, however many it asked for.
  void FailReadsAfter(std::int64_t bytes) { readBudget_ = bytes; }
  // Pretend there is no disk at all: capacity and free queries fail.
  void SetNoMedia(bool none) { noMedia_ = none; }

  // A removable drive (a stick, a floppy) rather than a fixed one.
  void SetRemovable(bool removable) { removable_ = removable; }
  // Writing the drive out fails with this error number (0: it works).
  void FailFlushesWith(int error) { flushError_ = error; }
  // The disk that was in the drive each time the drive was written out, and
  // how many times a file on it was.
  const std::vector<int>& DrivesFlushed() const { return drivesFlushed_; }
  int FilesFlushed() const { return filesFlushed_; }
  void FileFlushed() { ++filesFlushed_; }

  int Pauses() const { return pauses_; }
  std::int64_t PausedMilliseconds() const { return pausedMs_; }

  // Used by the drive's files.
  std::int64_t Room(std::int64_t wanted);
  void Consumed(std::int64_t bytes);
  // Bytes a read may return, -1 when it fails; Read counts what it returned.
  std::int64_t Readable(std::int64_t wanted);
  void Read(std::int64_t bytes);

  std::unique_ptr<platform::File> OpenRead(const std::string& path) override;
  platform::CreatedFile CreateOutput(const std::string& path, platform::CreateMode mode,
                                     std::span<const platform::FileIdentity> inputs) override;
  std::int64_t DriveCapacity(const std::string& path) override;
  std::int64_t DriveFreeBytes(const std::string& path) override;
  std::optional<std::int64_t> LargestFileSize(const std::string& path) override;
  int FlushDrive(const std::string& path) override;
  bool IsRemovable(const std::string& path) override;
  void Sleep(std::int32_t milliseconds) override;

 private:
  bool OnDrive(const std::string& path) const;
  std::filesystem::path ShelfOf(int number) const;

  std::filesystem::path root_;
  std::filesystem::path shelf_;
  std::int64_t capacity_;
  int current_ = 1;
  int count_ = 1;
  std::optional<std::int64_t> writeBudget_;
  std::optional<std::int64_t> readBudget_;
  bool noMedia_ = false;
  bool removable_ = false;
  int flushError_ = 0;
  std::vector<int> drivesFlushed_;
  int filesFlushed_ = 0;
  int pauses_ = 0;
  std::int64_t pausedMs_ = 0;
};

}  // namespace corvelle::test
