#pragma once
// The four volume operations. Each runs on the worker thread, leaves its
// outcome in the job state and the result code, and releases its buffer and
// files on every way out.
#include <optional>

#include "engine/job_context.h"
#include "engine/volume_format.h"

namespace corvelle::engine {

// `size` is the job's size text as a preset; a split refuses none (nullopt).
void SplitSingleFile(TJobContext& job, std::optional<TSizePreset> size);
void SplitMultiFile(TJobContext& job, std::optional<TSizePreset> size);
void RestoreSingleFile(TJobContext& job);
void RestoreMultiFile(TJobContext& job);

}  // namespace corvelle::engine
