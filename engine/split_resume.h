#pragma once
// Continuing a split that stopped. On a fixed disk the volumes of a split
// follow from its plan alone, so a volume already in the destination is kept
// when its record is the one this split would write and its data are the
// source's bytes at that place (their checksums compared); the split goes on
// from the first that is not.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/job_context.h"
#include "engine/split_plan.h"
#include "engine/split_support.h"
#include "platform/files.h"

namespace corvelle::engine {

class TSplitChecksums;

struct TResumePoint {
  TSplitCursor at;        // the first volume to write, and its data's source offset
  bool complete = false;  // every volume is kept: only the list is left to write
};

// Checks the volumes in the destination from volume 1 on and hands those it
// keeps to the checksums. A set cut from another version of the source (its
// name, size or age differ) is refused, saying what changed (told, result
// 1010): nullopt.
std::optional<TResumePoint> FindResumePoint(TJobContext& ctx, const TSetPlan& plan,
                                            platform::File& source, TSplitChecksums& checksums);

// The same walk from the records alone, reading nothing of the volumes' data
// or the source: where FindResumePoint would go on at the latest. A volume
// passed here may still be replaced there, when its data differ.
TResumePoint RecordedResumePoint(platform::FileSystem& fs, const std::string& outputPath,
                                 const TSetPlan& plan);

// For removable media: volumes 1 to N-1 are on earlier disks, trusted; the
// checksums take their sums from the source's bytes and their records.
TResumePoint ResumeAt(TJobContext& ctx, const TSetPlan& plan, std::int64_t volume,
                      platform::File& source, TSplitChecksums& checksums);

// Removes, from `volume` on, what a stopped run of this set left at the
// volumes' names (a volume without a record, or one of this set), so that
// secure mode refuses only a file that is not the set's.
void ClearStaleVolumes(TJobContext& ctx, const TSetPlan& plan, std::int64_t volume);

}  // namespace corvelle::engine
