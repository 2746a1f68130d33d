#pragma once
// Writes the recovery volumes of a set: the code runs stripe by stripe across
// each group's data parts, then every recovery volume gets its record. Beside
// the data volumes each is written under a hidden temporary name and takes
// its own name only once complete; into a scratch folder they are written
// under their own names, for the caller to move on.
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
  // "": beside the output. Otherwise an existing folder of the caller's.
  std::string folder;
};

struct TRecoveryWritten {
  bool ok = false;
  bool exists = false;             // secure mode found a name taken
  std::string failure;             // the file and the reason, when not ok
  std::vector<std::string> paths;  // the recovery volumes, in order
};

// From the data volumes beside the output, their record and data read back.
TRecoveryWritten WriteRecoveryVolumes(platform::FileSystem& fs, const TRecoveryWrite& request,
                                      const TPassControl& control);
// From `record` (the set's fields and each data volume's length; the rest is
// filled here) and `dataParts`, where the data volumes' bytes are read (one
// a volume, in order).
TRecoveryWritten WriteRecoveryVolumes(platform::FileSystem& fs, const TRecoveryWrite& request,
                                      TRecoveryRecord record,
                                      std::span<const TShardSource> dataParts,
                                      const TPassControl& control);

// Lays out the code of `record`, whose data lengths are filled: false with
// `failure` set when the set cannot have that many recovery volumes.
bool LayOutRecovery(TRecoveryRecord& record, const TRecoveryWrite& request, std::string& failure);

// The record every recovery volume of the set will carry, but for the parity
// checksums and the index, taken from the data volumes' own records.
// nullopt with `failure` set when a volume cannot be read or the set cannot
// have that many recovery volumes.
std::optional<TRecoveryRecord> RecoveryRecordFromVolumes(platform::FileSystem& fs,
                                                         const TRecoveryWrite& request,
                                                         std::vector<std::string>& dataPaths,
                                                         std::string& failure);

// The numbers j at or below kMaxRecoveryVolumes that may have an entry under
// RecoveryVolumeName(outputPath, j), in order: from one listing of the folder
// where the system lists it (matched without regard to case, as some
// filesystems look names up), else (and for a folder of more than 50000
// names) every number. Each name is still to be looked up: the list may
// hold numbers that have none.
std::vector<std::int64_t> RecoveryNumbersIn(platform::FileSystem& fs,
                                            const std::string& outputPath);

// Before a split writes volume 1: recovery volumes of the output's name left
// by an earlier split would contradict the new set, whichever numbers are
// there. Secure mode refuses when `writing` (the new split writes some) and
// one exists; otherwise they go when `replace`. The file `source` (the one
// being split, which may bear such a name) is never one of them. Returns the
// path that stops a secure split, "" when none.
std::string ClearOlderRecoveryVolumes(platform::FileSystem& fs, const std::string& outputPath,
                                      bool writing, bool replace,
                                      const std::optional<platform::FileIdentity>& source);

}  // namespace corvelle::engine
