#pragma once
// What a set with recovery volumes holds on a fixed disk: each data and
// recovery volume good, missing, damaged or of another set, and whether the
// set can be restored as it is, by rebuilding, or not at all. Writes nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/recovery/recovery_format.h"
#include "engine/recovery/recovery_stripes.h"
#include "engine/volume_set.h"
#include "platform/files.h"

namespace corvelle::engine {

enum class TShardState {
  Good,
  Missing,  // no file under its name
  Damaged,  // a file of this set (or of no set) whose bytes are not the volume's
  Foreign,  // a volume of another set under its name: never replaced
};

struct TShardStatus {
  std::string path;
  TShardState state = TShardState::Missing;
  std::string reason;  // for Damaged and Foreign
};

struct TRecoveryScan {
  std::string outputPath;  // the path the set was split to
  TVolumeSetName set;
  TRecoveryRecord record;              // the set's, with index 1
  std::vector<TShardStatus> data;      // volume v at v - 1
  std::vector<TShardStatus> recovery;  // recovery volume j at j - 1
  // Recovery volumes of another set, or whose record does not hold: what
  // they are, one a line, ignored.
  std::vector<std::string> ignored;
  bool dataHashed = false;  // every data volume present was checked against its checksum

  std::int64_t DataLost() const;
  std::int64_t RecoveryGood() const;
  // The recovery volumes a rebuild takes: in each group, one per lost data volume.
  std::int64_t RecoveryNeeded() const;
  // Every group keeps at least as many volumes as it has data volumes.
  bool Rebuildable() const;
  bool Whole() const { return DataLost() == 0; }
};

struct TScanOptions {
  // Read every volume and compare it with the checksums in the record (a
  // rebuild needs it; without it only names, sizes and records are looked at).
  bool hash = true;
  TPassControl control;
  // Called once before the volumes are read, with the bytes the reading
  // takes, so that `control.progress` can be shown against a whole.
  std::function<void(std::int64_t total)> onHashing = [](std::int64_t) {};
};

// Looks for the recovery volumes of the set that `pickedPath` (a data or a
// recovery volume, present or not) belongs to. nullopt when there is none
// whose record holds.
std::optional<TRecoveryScan> ScanRecovery(platform::FileSystem& fs, const std::string& pickedPath,
                                          const TScanOptions& options);

// "3 volumes missing or damaged, 2 recovery volumes found" and the verdict,
// for messages.
std::string RecoveryCountText(const TRecoveryScan& scan);
std::string SurvivalText(const TRecoveryLayout& layout);

}  // namespace corvelle::engine
