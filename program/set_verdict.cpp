/*
 * Judges whether a volume set can be restored by combining the check of its data volumes with the
 * scan of its recovery volumes. VerifySet gathers both, and VerdictOf weighs them.
 */
#include "program/set_verdict.h"

namespace corvelle::program {

TRestoreVerdict VerdictOf(const engine::TSetCheck& check, const engine::TRecoveryScan* recovery) {
  if (!recovery) return check.Restorable() ? TRestoreVerdict::AsIs : TRestoreVerdict::Lost;
  // With a scan present, a restorable check alone is not enough: if the scan is not whole,
  // Rebuildable() decides, and the verdict can be Lost.
  if (check.Restorable() && recovery->Whole()) return TRestoreVerdict::AsIs;
  return recovery->Rebuildable() ? TRestoreVerdict::ByRebuilding : TRestoreVerdict::Lost;
}

TVerifiedSet VerifySet(platform::FileSystem& fs, const std::string& picked,
                       const engine::TSetCheckOptions& checkOptions,
                       const engine::TScanOptions& scanOptions) {
  TVerifiedSet set;
  set.check = engine::CheckVolumeSet(fs, picked, checkOptions);
  set.recovery = engine::ScanRecovery(fs, picked, scanOptions);
  // The picked path may not be a usable data volume, so the check is repeated once, from the first
  // data volume not missing. Its result replaces the first, whatever it says.
  if (set.recovery && set.check.status != engine::TSetCheckStatus::Ok)
    for (const engine::TShardStatus& d : set.recovery->data)
      if (d.state != engine::TShardState::Missing) {
        set.check = engine::CheckVolumeSet(fs, d.path, checkOptions);
        break;
      }
  return set;
}

// Needs set.recovery to hold a value. The old check is cleared first, so none of its findings
// remain beside the record's.
void StandInFromRecord(TVerifiedSet& set, const std::string& problem) {
  const engine::TRecoveryRecord& record = set.recovery->record;
  set.check = {};
  set.check.sourceName = record.sourceName;
  set.check.sourceSize = record.sourceSize;
  set.check.age = record.age;
  set.check.method = record.method;
  set.check.problems.push_back(problem);
}

}  // namespace corvelle::program
