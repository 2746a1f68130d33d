#pragma once
// Pieces the two restore methods share.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/job_context.h"
#include "engine/volume_set.h"
#include "platform/files.h"

namespace corvelle::engine {

// The restored file. A failure to create or write it is told to the user and
// ends the restore with result 1110, never as a finished job.
class TRestoreOutput {
 public:
  explicit TRestoreOutput(TJobContext& ctx) : ctx_(ctx) {}

  // The destination directory must exist; tells the user otherwise.
  bool CheckDirectory(const std::string& directory);
  // Creates the output, unless it exists in secure mode (throws ENoOverwrite
  // "Overwrite not allowed.") or is one of the set's own volumes.
  bool Create(const std::string& path, const TVolumeSetName& set, const std::string& pickedPath);
  bool Write(const char* data, std::int64_t count);
  bool Close();

 private:
  bool Fail(const std::string& text);

  TJobContext& ctx_;
  std::string path_;
  std::unique_ptr<platform::File> file_;
};

}  // namespace corvelle::engine
