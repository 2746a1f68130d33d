#pragma once
// Whole-file reads and crash-safe whole-file replacement for the small text
// stores (registry hives, profile files): a change is written to a temporary
// file beside the target, flushed, and renamed over it, so a reader sees the
// old contents or the new ones and never a torn file. Read-modify-write cycles
// are serialised between processes by FileLock.
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_descriptor.h"

namespace corvelle::platform {

// The file's contents; nullopt with `error` clear when the file does not
// exist, nullopt with `error` set when it exists but cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::error_code& error);

// Replaces the file's contents atomically (temporary file, fsync, rename,
// fsync of the directory). An existing file keeps its mode and, where the
// system allows, its owner; one the caller may not write is refused. On
// failure the old file is left untouched.
std::error_code ReplaceFileContents(const std::string& path, std::string_view contents);

// The file a path ends at after following symbolic links, so that a change
// replaces the link's target rather than the link. Paths that cannot be
// resolved come back unchanged.
std::string ResolveLinks(const std::string& path);

// An exclusive advisory lock (flock) on a hidden lock file beside `path`
// (".<name>.lock"), held until destruction. The constructor waits for other
// holders.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Set when the lock could not be taken.
  std::error_code Error() const { return error_; }

 private:
  FileDescriptor fd_;
  std::error_code error_;
};

}  // namespace corvelle::platform
