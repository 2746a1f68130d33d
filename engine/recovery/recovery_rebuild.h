#pragma once
// Rebuilds lost or damaged volumes of a set from the others and its recovery
// volumes, each into a file the caller names, and checks every rebuilt volume
// against the checksums of the recovery record before it counts as rebuilt.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/recovery/recovery_scan.h"
#include "engine/recovery/recovery_stripes.h"
#include "platform/files.h"

namespace corvelle::engine {

struct TRebuildTarget {
  bool recovery = false;  // a recovery volume (index), else a data volume (number)
  std::int64_t number = 0;
  std::string path;  // where the rebuilt volume is written (created, or replaced)
};

struct TRebuildResult {
  bool ok = false;
  std::string failure;
};

// Every target's group must keep enough good volumes (scan.Rebuildable()).
// On failure no target file is left.
TRebuildResult RebuildVolumes(platform::FileSystem& fs, const TRecoveryScan& scan,
                              const std::vector<TRebuildTarget>& targets,
                              const TPassControl& control);

}  // namespace corvelle::engine
