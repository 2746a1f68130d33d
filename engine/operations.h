#pragma once
// The four volume operations. Each runs on the worker thread, leaves its
// outcome in the job state and the result code, and releases its buffer and
// files on every way out.
#include "engine/job_context.h"

namespace corvelle::engine {

void SplitSingleFile(TJobContext& job);
void SplitMultiFile(TJobContext& job);
void RestoreSingleFile(TJobContext& job);
void RestoreMultiFile(TJobContext& job);

}  // namespace corvelle::engine
