#pragma once
// Pieces the two restore methods share.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/checksum.h"
#include "engine/job_context.h"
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
  bool CheckDirectory(const std::string& directory);
  // Starts the output, unless its name exists in any form in secure mode
  // (throws ENoOverwrite "Overwrite not allowed.") or could be one of the
  // set's own volumes: one by name form, present or not, or by identity.
  bool Create(const std::string& path, const TVolumeSetName& set, const std::string& pickedPath);
  bool Write(const char* data, std::int64_t count);
  // Completes the file: flushed, closed, and given its name (in secure mode
  // only if nothing has taken the name meanwhile: ENoOverwrite).
  bool Close();
  // A volume opened after the output was created must not be the output
  // itself; tells the user.
  bool CheckNotOutput(platform::File& volume, const std::string& volumePath);

 private:
  bool Fail(const std::string& text);
  void Discard();

  TJobContext& ctx_;
  std::string path_;       // the restored file's own name
  std::string temporary_;  // where it is written until it is complete
  std::unique_ptr<platform::File> file_;
  std::optional<platform::FileIdentity> identity_;
};

// The hidden name beside `path` under which the restore writes it.
std::string RestoreTemporaryFor(const std::string& path);

// What one volume gave the output.
struct TVolumeCopy {
  std::int64_t read = 0;     // bytes read from the volume, record included
  std::int64_t written = 0;  // data bytes written to the output
  bool outputOk = true;      // false: the output failed; the user was told, result 1110
};

// Reads the volume from its start in blocks until a read returns less than a
// block (a failed read counts as 0 bytes), with one progress step per read,
// and writes its first `dataLength` bytes to the output, so that no record
// byte reaches it. Throws EUnHandled when the volume cannot be rewound.
TVolumeCopy CopyVolumeData(TJobContext& ctx, platform::File& volume, std::int64_t dataLength,
                           TRestoreOutput& output, std::vector<char>& buffer,
                           THasher* hasher = nullptr);

inline constexpr const char* kBadSectorsMessage =
    "Encountered problems reading input.\n\rThe disk probably contains bad sectors.\n\rTerminating "
    "restore.";

}  // namespace corvelle::engine
