#pragma once
// Pieces the two restore methods share.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/checksum.h"
#include "engine/job_context.h"
#include "engine/run_copier.h"
#include "engine/volume_set.h"
#include "platform/files.h"

namespace corvelle::engine {

// The restored file. It is written under a hidden temporary name in the
// destination directory and takes its own name only when it is complete, so
// that a file under the restored name is always a whole one. A failed,
// stopped or cancelled restore removes the temporary; one left by a killed
// run is replaced by the next. A failure to create or write the file is told
// to the user and ends the restore with result 1110, never as a finished job.
class TRestoreOutput {
 public:
  explicit TRestoreOutput(TJobContext& ctx) : ctx_(ctx) {}
  // An output that was not completed is removed.
  ~TRestoreOutput();
  TRestoreOutput(const TRestoreOutput&) = delete;
  TRestoreOutput& operator=(const TRestoreOutput&) = delete;

  // The destination directory must exist; tells the user otherwise.
  [[nodiscard]] bool CheckDirectory(const std::string& directory);
  // Starts the output, unless its name exists in any form in secure mode
  // (throws ENoOverwrite "Overwrite not allowed.") or could be one of the
  // set's own volumes: one by name form, present or not, or by identity.
  // Room for its `size` bytes is set aside from the start.
  // The directory the output is written in, with its trailing separator.
  std::string Directory() const;
  [[nodiscard]] bool Create(const std::string& path, const TVolumeSetName& set,
                            const std::string& pickedPath, std::int64_t size);
  // Appends `count` bytes of `from` to the output, sharing its extents where
  // `shared` (TRunCopier::Shares). A short store is not told here: the caller
  // counts what was done first, then calls WriteFailed.
  TRunResult CopyIn(TRunCopier& copier, const TRunSource& from, std::int64_t count, bool shared);
  // The next data go at `position`, past a stretch left for data to come
  // later (a skipped volume's, rebuilt at the end).
  void SkipTo(std::int64_t position) { written_ = std::max(written_, position); }
  // The file being written (nullptr for standard output), and the same file
  // opened again for reading.
  platform::File* Written() { return stream_ ? nullptr : file_; }
  std::unique_ptr<platform::File> OpenForReading();
  // Tells the user that the output could not take its data; false.
  [[nodiscard]] bool WriteFailed();
  // The age the records carry (packed), which the file takes as its
  // last-write time when it is completed, if the job asks for that.
  void SetRecordedAge(std::int32_t age) { age_ = age; }
  // Completes the file: flushed, closed, and given its name (in secure mode
  // only if nothing has taken the name meanwhile: ENoOverwrite).
  [[nodiscard]] bool Close();
  // A volume opened after the output was created must not be the output
  // itself; tells the user.
  [[nodiscard]] bool CheckNotOutput(platform::File& volume, const std::string& volumePath);

 private:
  bool Fail(const std::string& text);
  void Discard();
  // Standard output in place of a file: nothing to name, reserve or remove.
  bool CreateStream(const TVolumeSetName& set, const std::string& pickedPath);

  TJobContext& ctx_;
  std::string path_;  // the restored file's own name
  // The file written, unnamed or under a hidden name until it is complete.
  platform::PendingFile pending_;
  platform::File* file_ = nullptr;          // pending_'s file while it is being written
  std::unique_ptr<platform::File> stream_;  // standard output, for a restore to it
  std::optional<platform::FileIdentity> identity_;
  std::int64_t written_ = 0;   // the output's length so far
  std::int64_t reserved_ = 0;  // the room set aside when it was created
  std::int32_t age_ = -1;
};

// The room a restore of `sourceSize` bytes takes on its destination. Where
// the volumes' data can be shared into the output, only what cannot be
// shared is allocated: each volume's last, partial block at most (volumes of
// `firstDataLength` bytes of data, as the first one carries).
std::int64_t RoomToAllocate(std::int64_t sourceSize, std::int64_t firstDataLength, bool shared);

// What one volume gave the output.
struct TVolumeCopy {
  std::int64_t read = 0;     // bytes read from the volume, record included
  std::int64_t written = 0;  // data bytes written to the output
  bool outputOk = true;      // false: the output failed; the user was told, result 1110
};

inline constexpr const char* kBadSectorsMessage =
    "Encountered problems reading input.\n\rThe disk probably contains bad sectors.\n\rTerminating "
    "restore.";

}  // namespace corvelle::engine
