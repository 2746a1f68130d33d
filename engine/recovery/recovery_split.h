#pragma once
// The split's part in recovery: recovery volumes after the last data volume,
// before the checksum list is final.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/job_context.h"
#include "engine/recovery/recovery_stripes.h"
#include "engine/split_plan.h"

namespace corvelle::engine {

class TSplitChecksums;

// A pass's control for a job: it gives up when the job is asked to stop.
TPassControl PassControlFor(TJobContext& ctx);
// The same, counting the bytes it works through as progress steps of a bar
// whose maximum the caller set.
TPassControl PassControlWithProgress(TJobContext& ctx);

// What the split knows of the set it wrote. Beside a set on a fixed disk the
// recovery volumes are computed from the data volumes themselves. On
// removable media the earlier disks have left the drive: the data parts are
// read from the source at the places the volumes took them from (the split
// read them there; `sourceUnchanged` tells that they are still the same),
// the recovery volumes are made in a scratch folder on a fixed disk and then
// written to the disks after the last data volume, with `anotherDisk` asking
// for a disk as the data volumes did.
struct TSplitRecoverySet {
  TMethod method = TMethod::SingleFile;
  std::string sourceName;  // as the records carry it
  std::int64_t sourceSize = 0;
  std::int32_t age = -1;
  std::int64_t countField = 0;
  std::vector<std::int64_t> dataLengths;  // of volume 1, 2, ...
  platform::File* source = nullptr;
  // False when the split ends there (told, result set).
  std::function<bool()> anotherDisk;
  std::function<bool()> sourceUnchanged;
};

// Before the first disk of a split onto removable media with recovery
// volumes: false (told, result 1010) when a recovery volume of the planned
// set, as long as its longest data volume with a longer record, would not
// fit on a disk of the drive.
[[nodiscard]] bool RecoveryVolumesFit(TJobContext& ctx, const TSetPlan& plan);

// Before the first volume of a split with recovery volumes: false (told,
// result 1010) when the file being split, `source`, bears the name of one of
// the output's recovery volumes, which the split's last step would replace.
[[nodiscard]] bool RecoveryVolumesSpareSource(TJobContext& ctx,
                                              const std::optional<platform::FileIdentity>& source);

// Writes the recovery volumes the job asks for and hands them to the checksum
// list. False when the split fails here (told, result set).
bool WriteSplitRecovery(TJobContext& ctx, TSplitChecksums& checksums, const TSplitRecoverySet& set);

}  // namespace corvelle::engine
