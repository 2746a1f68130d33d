#pragma once
// Writes the recovery volumes of a set whose data volumes are closed on a
// fixed disk: the code runs stripe by stripe across each group's volumes,
// then every recovery volume gets its record. Each is written under a hidden
// temporary name and takes its own name only once complete.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/recovery/recovery_format.h"
#include "engine/recovery/recovery_stripes.h"
#include "platform/files.h"

namespace corvelle::engine {

struct TRecoveryWrite {
  std::string outputPath;  // the split's output path
  TMethod method = TMethod::SingleFile;
  std::int64_t dataVolumes = 0;
  TRecoveryAmount amount;
  bool secureMode = true;
};

struct TRecoveryWritten {
  bool ok = false;
  bool exists = false;             // secure mode found a name taken
  std::string failure;             // the file and the reason, when not ok
  std::vector<std::string> paths;  // the recovery volumes, in order
};

TRecoveryWritten WriteRecoveryVolumes(platform::FileSystem& fs, const TRecoveryWrite& request,
                                      const TPassControl& control);

// The record every recovery volume of the set will carry, but for the parity
// checksums and the index, taken from the data volumes' own records.
// nullopt with `failure` set when a volume cannot be read or the set cannot
// have that many recovery volumes.
std::optional<TRecoveryRecord> RecoveryRecordFromVolumes(platform::FileSystem& fs,
                                                         const TRecoveryWrite& request,
                                                         std::vector<std::string>& dataPaths,
                                                         std::string& failure);

// Before a split writes volume 1: recovery volumes of the output's name left
// by an earlier split would contradict the new set. Secure mode refuses when
// `writing` (the new split writes some) and one exists; otherwise they go
// when `replace`. Returns the path that stops a secure split, "" when none.
inline constexpr const char* kRecoveryOnRemovableMessage =
    "recovery volumes are written to fixed disks only; split onto removable media "
    "without them, or split to a fixed disk and copy the volumes";

std::string ClearOlderRecoveryVolumes(platform::FileSystem& fs, const std::string& outputPath,
                                      bool writing, bool replace);

}  // namespace corvelle::engine
