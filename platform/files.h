#pragma once
// Files and drives as the engine uses them, behind one interface so that the
// tests can put a simulated removable drive in place of the real one.
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvelle::platform {

// Device and inode: two paths that give the same identity name one file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What changes when a file's contents change: its size, its last-write time
// and its inode's change time, to the nanosecond.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// Keeps a file's advisory lock after the file itself was closed.
class LockHold {
 public:
  virtual ~LockHold() = default;
};

// What a copy inside the system did: `copied` bytes, then why it stopped.
struct SystemCopy {
  enum class Stop {
    Done,       // every byte asked for
    SourceEnd,  // the source ended first
    Failed,     // a read or a write failed; which one, the caller finds out by reading and writing
    Unsupported,  // these two files cannot be copied this way; nothing was copied
  };
  std::int64_t copied = 0;
  Stop stop = Stop::Done;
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
  // Reads up to `count` bytes at `offset` without moving the file's position,
  // so that other threads may read the same file at once: bytes read (fewer
  // only at the end), or -1 on failure. This default moves the position and
  // is for one thread only.
  virtual std::int64_t ReadAt(void* buffer, std::int64_t count, std::int64_t offset) {
    return SeekTo(offset) ? Read(buffer, count) : -1;
  }
  // Moves to an absolute offset; false on failure.
  virtual bool SeekTo(std::int64_t offset) = 0;
  // Moves to an offset from the end; false on failure.
  virtual bool SeekFromEnd(std::int64_t offsetBack) = 0;
  // Cuts the file to the given length and moves to its end. Room set aside
  // past the new end by Reserve is given back.
  virtual bool Truncate(std::int64_t length) = 0;
  // Sets aside room on the medium for the file's first `length` bytes without
  // changing its size, so that the writes that follow find their blocks
  // allocated in one piece instead of one by one. Only a hint: where the
  // filesystem cannot, or has not the room, nothing is set aside.
  virtual void Reserve(std::int64_t /*length*/) {}
  // True when the file's bytes from `offset` on, `count` of them, are all in
  // the system's page cache, so that reading them takes no disk reads. False
  // where it cannot be told.
  virtual bool InPageCache(std::int64_t /*offset*/, std::int64_t /*count*/) { return false; }
  // Asks the system to start reading the file's bytes from `offset` on,
  // `count` of them, into its page cache, for a read that comes soon. Only a
  // hint: nothing is waited for.
  virtual void WillRead(std::int64_t /*offset*/, std::int64_t /*count*/) {}
  // Current size of the open file, -1 on failure.
  virtual std::int64_t Size() = 0;
  virtual std::optional<FileIdentity> Identity() = 0;
  // The open file's stamp now; nullopt when it cannot be read.
  virtual std::optional<FileStamp> Stamp() { return std::nullopt; }
  // Pushes written data to the medium; false when it may not be stored (a
  // full disk can show here first on some filesystems).
  virtual bool Flush() = 0;
  // Closes, without pushing the data to the medium (Flush does that); false
  // when the system reports the data may not be stored. Closing twice is
  // harmless.
  virtual bool Close() = 0;
  // The system's descriptor of the open file; -1 where there is none.
  virtual int Descriptor() const { return -1; }
  // The system's error number of the last call that failed, 0 when unknown.
  virtual int LastError() const { return 0; }
  // The lock an output was created with, held on until the hold goes away
  // (also after Close); nullptr when the file holds no lock.
  virtual std::unique_ptr<LockHold> HoldLock() { return nullptr; }
  // Copies `count` bytes of `source`, from `sourceOffset`, into this file at
  // `offset`, inside the system (the bytes never reach the caller's memory),
  // moving neither file's position. A filesystem that shares extents may
  // share them instead of copying: the file reads the same either way.
  virtual SystemCopy CopyFrom(File& /*source*/, std::int64_t /*sourceOffset*/,
                              std::int64_t /*offset*/, std::int64_t /*count*/) {
    return {0, SystemCopy::Stop::Unsupported};
  }
  // Waits up to `milliseconds` for data to read; true once a Read will not
  // wait (data, the end, or a failure). A file is always ready; a stream
  // (stream_files.h) may not be.
  virtual bool WaitReadable(int /*milliseconds*/) { return true; }
  // Sets the file's last-write time; false on failure.
  virtual bool SetLastWriteTime(std::time_t /*moment*/) { return false; }
};

// How an output file may take its name.
enum class CreateMode {
  Exclusive,  // only a name that does not exist in any form, a dangling link included
  // A new file takes the name: what had it (a file, a hard link, a symbolic
  // link) loses its name only, and its contents are never written.
  Replace,
};

enum class CreateStatus {
  Created,
  Exists,      // Exclusive, and something has the name
  IsInput,     // the name is one of the inputs (device and inode): left untouched
  Locked,      // another job holds the file's lock: left untouched
  NotRegular,  // a directory, pipe or device has the name: left untouched
  Failed,      // the system refused; `error` says why
};

struct CreatedFile {
  std::unique_ptr<File> file;  // open for writing, empty and locked, when Created
  CreateStatus status = CreateStatus::Failed;
  int error = 0;  // the system's error number when Failed
};

// A file written before it has its name (a restored file, a checksum list):
// without any name where the filesystem allows it, else under a hidden name
// beside the final one that only this job created.
struct PendingFile {
  std::unique_ptr<File> file;  // open for writing and empty when Created
  CreateStatus status = CreateStatus::Failed;
  int error = 0;
  std::string hiddenPath;  // "" while the file has no name at all
  std::optional<FileIdentity> identity;
};

// The services of the system that the volume operations call.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens for reading; others may read the file but not write it. On
  // failure errno says why.
  virtual std::unique_ptr<File> OpenRead(const std::string& path) = 0;
  // Opens a stream for reading once, in order ("-": standard input); see
  // stream_files.h. nullptr with errno set on failure.
  virtual std::unique_ptr<File> OpenStream(const std::string& /*path*/) { return nullptr; }
  // Opens an existing regular file for writing, as it is (nothing cut, no
  // link followed, nothing created); nullptr with errno set on failure.
  virtual std::unique_ptr<File> OpenToExtend(const std::string& /*path*/) { return nullptr; }
  // Creates an output file, empty, for writing, with an exclusive advisory
  // lock held while it is open. The file is opened before anything is cut, so
  // that an existing file is left whole when it is one of `inputs` or locked
  // by another job; no test of the name comes before the open.
  virtual CreatedFile CreateOutput(const std::string& path, CreateMode mode,
                                   std::span<const FileIdentity> inputs) = 0;
  // Gives the file at `from` the name `to` in one step: Exclusive fails with
  // EEXIST when `to` exists in any form; Replace replaces what has the name
  // (a link itself, not its target). 0, or the system's error number.
  virtual int MoveIntoPlace(const std::string& from, const std::string& to, CreateMode mode) = 0;
  // Starts a file that is to take the name `path` once complete. Nothing at
  // a hidden name is ever written through: a file, link or hard link left
  // there is replaced by a new file, one another job holds is Locked.
  virtual PendingFile CreatePending(const std::string& path);
  // Gives the pending file, still open, the name `path` (mode as for
  // MoveIntoPlace), only when the hidden name still leads to the file that
  // was written: ESTALE when something else took it meanwhile. 0, or the
  // system's error number.
  virtual int NamePending(PendingFile& pending, const std::string& path, CreateMode mode);
  // Closes a pending file that is not to be kept and removes its hidden
  // name, only while that name leads to it.
  virtual void DiscardPending(PendingFile& pending);
  // Device and inode of the name itself, a link not followed.
  virtual std::optional<FileIdentity> EntryIdentity(const std::string& path) = 0;
  // True when a file (not a directory) exists at the path.
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool DirectoryExists(const std::string& path) = 0;
  // The names in `directory` ("." and ".." left out), in no order; nullopt
  // when it cannot be listed, holds more than `limit` names, or where this
  // system lists nothing.
  virtual std::optional<std::vector<std::string>> EntryNames(const std::string& /*directory*/,
                                                             std::size_t /*limit*/) {
    return std::nullopt;
  }
  // Size from the directory entry, -1 when it cannot be read.
  virtual std::int64_t FileSize(const std::string& path) = 0;
  // Last-write time from the directory entry.
  virtual std::optional<std::time_t> LastWriteTime(const std::string& path) = 0;
  virtual std::optional<FileIdentity> Identity(const std::string& path) = 0;
  virtual bool Remove(const std::string& path) = 0;
  // Capacity and free bytes of the drive that holds the path; -1 when the
  // query fails.
  virtual std::int64_t DriveCapacity(const std::string& path) = 0;
  virtual std::int64_t DriveFreeBytes(const std::string& path) = 0;
  // The largest file the drive's filesystem stores, when it is known before
  // writing (4294967295 on FAT32); nullopt otherwise.
  virtual std::optional<std::int64_t> LargestFileSize(const std::string& path) = 0;
  // Writes everything written to the filesystem holding the path out to its
  // medium, so that the disk may be taken out: 0, or the system's error
  // number (a failure of write-back since the files were written included).
  virtual int FlushDrive(const std::string& /*path*/) { return 0; }
  // True when the filesystem holding the path is on media a user can take
  // away (see platform/removable_media.h).
  virtual bool IsRemovable(const std::string& /*path*/) { return false; }
  // True when copies of `source` (CopyFrom) into files in `directory` share
  // the source's extents instead of copying its bytes: tried on a few of its
  // blocks, never guessed from the filesystem.
  virtual bool CopiesShare(File& /*source*/, const std::string& /*directory*/) { return false; }
  virtual void Sleep(std::int32_t milliseconds) = 0;
};

// The real system.
FileSystem& SystemFileSystem();

// The system's own words for an error number ("Read-only file system").
std::string SystemErrorText(int error);

// The hidden name beside `path` for its pending file: "." + name +
// ".corvelle-part", shortened (with a hash of the whole name, so that two long
// names keep apart) where that would pass the longest name a directory holds.
std::string HiddenPathFor(const std::string& path);

// Removes the name `path` only while it leads to the file `identity`; true
// when it did.
bool RemoveIfSame(FileSystem& fs, const std::string& path,
                  const std::optional<FileIdentity>& identity);

}  // namespace corvelle::platform
