#pragma once
// Volumes that respect the largest file the destination's filesystem takes
// (4 GiB - 1 on FAT32): known before the split, the volume size is kept
// under it; met while writing (EFBIG), a volume ends there and the next one
// goes on to the same disk.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/job_context.h"
#include "engine/volume_format.h"

namespace corvelle::engine {

inline constexpr const char* kFat32Notice = "volumes are kept under 4 GiB for this FAT32 disk";

// The largest VS with which every volume of the method, its record included,
// stays within `largestFile` bytes; `volumeSize` itself when it already does.
std::int64_t VolumeSizeWithin(TMethod method, std::int64_t volumeSize, std::int64_t largestFile);

// Keeps `volumeSize` within the largest file of the output path's drive, and
// tells the user once when that changes the set of a source of `sourceSize`
// bytes. False when the user stops there (Cancel).
[[nodiscard]] bool KeepVolumesWithinLargestFile(TJobContext& ctx, TMethod method,
                                                std::int64_t sourceSize, std::int64_t& volumeSize);

// True when the volume's last write failed because the file would pass the
// filesystem's largest file, not because the disk is full.
bool WriteFailedAtLargestFile(int systemError);

// A volume that met the largest file before it held a block: tells the user
// and sets result 1010, since no later volume could do better.
void RefuseLargestFile(TJobContext& ctx, const std::string& volumePath);

}  // namespace corvelle::engine
