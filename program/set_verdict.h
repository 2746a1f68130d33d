#pragma once
// Whether a restore of a set would succeed, for corvelle-cli verify and the
// Verify dialog alike: the set's check, read beside its recovery volumes
// when it has any.
#include <optional>
#include <string>

#include "engine/recovery/recovery_scan.h"
#include "engine/set_check.h"
#include "platform/files.h"

namespace corvelle::program {

// A set with recovery volumes: as it is, by rebuilding, or lost.
enum class TRestoreVerdict { AsIs, ByRebuilding, Lost };
TRestoreVerdict VerdictOf(const engine::TSetCheck& check, const engine::TRecoveryScan* recovery);

struct TVerifiedSet {
  engine::TSetCheck check;
  std::optional<engine::TRecoveryScan> recovery;

  const engine::TRecoveryScan* Recovery() const { return recovery ? &*recovery : nullptr; }
  TRestoreVerdict Verdict() const { return VerdictOf(check, Recovery()); }
};

// Checks the set of `picked` and looks for its recovery volumes. A recovery
// volume, or a data volume that is gone, names its set too: the set is then
// checked from a data volume that is there.
TVerifiedSet VerifySet(platform::FileSystem& fs, const std::string& picked,
                       const engine::TSetCheckOptions& checkOptions,
                       const engine::TScanOptions& scanOptions);

// No data volume could be read as one: what the recovery record says stands
// for them, with `problem` (why) as the check's one problem.
void StandInFromRecord(TVerifiedSet& set, const std::string& problem);

}  // namespace corvelle::program
