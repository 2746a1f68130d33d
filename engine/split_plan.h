#pragma once
// What a split settles before its first volume: the source, the volume size,
// and what every record of the set carries. The volumes of a split of a file
// follow from these alone, which is what lets a stopped set be continued.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/job.h"
#include "engine/job_context.h"
#include "engine/split_rules.h"
#include "engine/split_support.h"
#include "platform/files.h"

namespace corvelle::engine {

// What every record of the set carries, and how the volumes are cut.
struct TSetPlan {
  TMethod method;
  std::int64_t volumeSize;
  std::int64_t sourceSize;
  std::string name;
  std::int32_t age;
  std::int64_t count;
};

// The data a volume starting at `position` holds on a disk with room for it.
std::int64_t PlannedData(const TSetPlan& plan, std::int64_t position);
// The data of each of the first `volumes` volumes of the plan.
std::vector<std::int64_t> PlannedDataLengths(const TSetPlan& plan, std::int64_t volumes);
// True when that volume is the set's last.
bool PlannedLast(const TSetPlan& plan, std::int64_t position);
// The record of volume `volume`, whose data begin at `position`.
std::optional<std::string> PlannedRecord(const TSetPlan& plan, std::int64_t volume,
                                         std::int64_t position);

struct TSplitPlan {
  TSplitSource source;  // a stream's size is 0 until it has ended
  TVolumeSizing sizing;
  std::int64_t count = 0;
  std::string name;  // as the records carry it

  TSetPlan Set(TMethod method) const {
    return {method, sizing.volumeSize, source.size, name, source.age, count};
  }
};

// Characters the records of a set with these numbers leave for its name.
std::size_t RecordNameBudget(TMethod method, std::int32_t age, std::int64_t sourceSize,
                             std::int64_t count);

// Plans the split of the job's source (or stream) by `rules`. nullopt when
// the split cannot go on: told to the user with the result code set, or the
// user stopped at a question on the way.
[[nodiscard]] std::optional<TSplitPlan> PlanSplit(TJobContext& ctx,
                                                  std::optional<TSizePreset> preset,
                                                  const TSplitRules& rules);

// The plan a split of `job` (a file, not a stream) makes, worked out without
// a word to the user: a confirmation on the way counts as OK, as it did for
// the set it is compared with. nullopt where the split would refuse.
std::optional<TSetPlan> PlanSplitQuietly(platform::FileSystem& fs, const TSplitJob& job);

}  // namespace corvelle::engine
