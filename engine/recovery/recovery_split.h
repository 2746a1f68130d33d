#pragma once
// The split's part in recovery: recovery volumes after the last data volume,
// before the checksum list is final.
#include <cstdint>

#include "engine/job_context.h"
#include "engine/recovery/recovery_stripes.h"

namespace corvelle::engine {

class TSplitChecksums;

// A pass's control for a job: it gives up when the job is asked to stop.
TPassControl PassControlFor(TJobContext& ctx);

// Writes the recovery volumes the job asks for, beside its `dataVolumes`
// closed data volumes, and hands them to the checksum list. False when the
// split fails here (told, result set).
bool WriteSplitRecovery(TJobContext& ctx, TSplitChecksums& checksums, TMethod method,
                        std::int64_t dataVolumes);

}  // namespace corvelle::engine
