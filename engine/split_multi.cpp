// The multi-file method's split: the volume size comes from the preset
// alone, the records carry the file count, and the disk is never tested for
// room before a volume.
#include <algorithm>

#include "engine/operations.h"
#include "engine/split_rules.h"
#include "engine/volume_set.h"

namespace corvelle::engine {
namespace {

// The block that passes VS stays in the volume, so even a size of 0 or less
// (a custom count of 0 or 1) lets exactly one block into every volume.
std::optional<TVolumeSizing> SizeVolumes(TJobContext& ctx, TSizePreset preset) {
  return TVolumeSizing{VolumeSizeFor(TMethod::MultiFile, preset, 0, ctx.Job().CustomBlocks)};
}

std::int64_t FileCount(const TSplitJob& job, std::int64_t, std::int64_t) {
  return job.SelectedCount;
}

std::int64_t WholeBlocks(std::int64_t size) { return std::max<std::int64_t>(size / kBlockSize, 1); }

// A short read ends the source, whether or not its block filled the volume.
bool SourceEnded(const TFillEnd& filled) { return filled.lastRead < kBlockSize; }

}  // namespace

const TSplitRules kMultiFileSplit{
    .method = TMethod::MultiFile,
    .sizeVolumes = SizeVolumes,
    .recordCount = FileCount,
    .progressMax = WholeBlocks,
    .minimumFree = 0,
    .sourceEnded = SourceEnded,
    .diskQuestion = kMultiFileEndOfVolumeQuestion,
};

void SplitMultiFile(TJobContext& ctx, std::optional<TSizePreset> preset) {
  Split(ctx, preset, kMultiFileSplit);
}

}  // namespace corvelle::engine
