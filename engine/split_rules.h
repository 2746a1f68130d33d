#pragma once
// The one split, and the rules in which the two methods differ. The split
// plans the set (the volume size, the count each record carries, the name it
// records), then writes volume after volume: it waits for room, opens the
// volume, fills it, ends it, and goes on to the same disk or asks for another.
#include <cstdint>
#include <optional>

#include "engine/job_context.h"
#include "engine/volume_format.h"
#include "engine/volume_loops.h"

namespace corvelle::engine {

// How the volumes of one split are sized.
struct TVolumeSizing {
  std::int64_t volumeSize = 0;  // VS
  bool floppyPause = false;     // every block paced, as a floppy drive wants
};

// What a method decides; everything else in a split is the same for both.
struct TSplitRules {
  TMethod method;
  // VS from the preset, with the checks the method makes of it; nullopt when
  // the split cannot go on (told, result 1010).
  std::optional<TVolumeSizing> (*sizeVolumes)(TJobContext& ctx, TSizePreset preset);
  // The count every record carries: the planned number of volumes, or the
  // file count.
  std::int64_t (*recordCount)(const TSplitJob& job, std::int64_t sourceSize,
                              std::int64_t volumeSize);
  // The progress steps of the whole split.
  std::int64_t (*progressMax)(std::int64_t sourceSize);
  // Free bytes the destination must have before each volume starts; 0 asks
  // for none.
  std::int64_t minimumFree;
  // After a volume that stayed whole on its disk: true when the source ended
  // with it.
  bool (*sourceEnded)(const TFillEnd& filled);
  // The confirmation that asks for another disk.
  const char* diskQuestion;
};

extern const TSplitRules kSingleFileSplit;
extern const TSplitRules kMultiFileSplit;

// `preset` is the job's size text as a preset; the split refuses none.
void Split(TJobContext& ctx, std::optional<TSizePreset> preset, const TSplitRules& rules);

}  // namespace corvelle::engine
