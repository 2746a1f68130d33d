#pragma once
// Pieces the two restore methods share.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/job_context.h"
#include "engine/volume_set.h"
#include "platform/files.h"

namespace corvelle::engine {

// The restored file. A failure to create or write it is told to the user and
// ends the restore with result 1110, never as a finished job.
class TRestoreOutput {
 public:
  explicit TRestoreOutput(TJobContext& ctx) : ctx_(ctx) {}
  // An output that was not closed complete is removed.
  ~TRestoreOutput();
  TRestoreOutput(const TRestoreOutput&) = delete;
  TRestoreOutput& operator=(const TRestoreOutput&) = delete;

  // The destination directory must exist; tells the user otherwise.
  bool CheckDirectory(const std::string& directory);
  // Creates the output, unless it exists in secure mode (throws ENoOverwrite
  // "Overwrite not allowed.") or is one of the set's own volumes.
  bool Create(const std::string& path, const TVolumeSetName& set, const std::string& pickedPath);
  bool Write(const char* data, std::int64_t count);
  bool Close();
  // A volume opened after the output was created must not be the output
  // itself (a later volume named like the restored file); tells the user.
  bool CheckNotOutput(platform::File& volume, const std::string& volumePath);

 private:
  bool Fail(const std::string& text);

  TJobContext& ctx_;
  std::string path_;
  std::unique_ptr<platform::File> file_;
  std::optional<platform::FileIdentity> identity_;
};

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
                           TRestoreOutput& output, std::vector<char>& buffer);

inline constexpr const char* kBadSectorsMessage =
    "Encountered problems reading input.\n\rThe disk probably contains bad sectors.\n\rTerminating "
    "restore.";

}  // namespace corvelle::engine
