#pragma once
// The restore's part in recovery. Before a restore on a fixed disk, a set
// with recovery volumes is checked against its recovery record; volumes that
// are missing, of another set or damaged are rebuilt into a hidden folder in
// the destination directory, checked against their recorded checksums, and
// read from there by the restore. The folder goes when the restore ends.
#include <string>

#include "engine/job_context.h"
#include "engine/recovery/scratch_folder.h"

namespace corvelle::engine {

class TRestoreRebuild {
 public:
  explicit TRestoreRebuild(TJobContext& ctx) : ctx_(ctx) {}
  TRestoreRebuild(const TRestoreRebuild&) = delete;
  TRestoreRebuild& operator=(const TRestoreRebuild&) = delete;

  // False when the restore must not go on: the rebuild failed (told, result
  // 1110). A set that cannot be rebuilt goes on to fail as it would without
  // recovery volumes, with a note of how many were lost.
  bool Prepare();

 private:
  TJobContext& ctx_;
  TScratchFolder folder_;
};

}  // namespace corvelle::engine
