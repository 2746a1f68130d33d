#pragma once
// corvelle-cli split from a stream: standard input ("-"), a pipe, a FIFO or
// a `<(...)` path. Only what can be finished is started: a fixed
// destination and a volume size that does not follow the destination disk.
#include "cli/options.h"
#include "engine/job.h"

namespace corvelle::cli {

// The job for a split of `options.input`, a stream; throws EBadInput saying
// why it cannot be split this way, before anything is read.
engine::TSplitJob StreamSplitJob(const TJobOptions& options);

}  // namespace corvelle::cli
