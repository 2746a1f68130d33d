#pragma once
// A split that stopped before its end, found in the destination from the
// volumes' records alone, so that both programs can offer to continue it.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/job.h"
#include "platform/files.h"

namespace corvelle::program {

// A continued split checks the volumes where they are, which removable media
// do not allow: the earlier disks have left the drive.
bool ResumableInPlace(platform::FileSystem& fs, const std::string& outputPath);

// The first volume a continued split of `job` would write, at the latest:
// volumes 1 to N-1 are in the destination with the records and data lengths
// this split gives them (whether their data are still the source's is for
// the job to check). nullopt when there is nothing to continue: no such
// volume 1, a set that is complete, a stream, or a destination that is not
// ResumableInPlace.
std::optional<std::int64_t> StoppedSplitAt(platform::FileSystem& fs, const engine::TSplitJob& job);

}  // namespace corvelle::program
