// The single-file method's split: the volume size follows the destination
// drive, the records count the planned volumes, a volume starts only where
// two blocks are free, and a floppy is paced block by block.
#include "engine/operations.h"
#include "engine/split_rules.h"
#include "engine/split_support.h"

namespace corvelle::engine {
namespace {

constexpr std::int32_t kFloppyCapacity = 1457664;

std::optional<TVolumeSizing> SizeVolumes(TJobContext& ctx, TSizePreset preset) {
  const std::int64_t capacity = ctx.Fs().DriveCapacity(ctx.Job().OutputPath);
  const std::int64_t vs =
      VolumeSizeFor(TMethod::SingleFile, preset, capacity, ctx.Job().CustomBlocks);
  if (!CheckVolumeSize(ctx, vs, preset, capacity)) return std::nullopt;
  return TVolumeSizing{vs, capacity <= kFloppyCapacity};
}

std::int64_t PlannedVolumes(const TSplitJob&, std::int64_t size, std::int64_t vs) {
  return size / vs + (size % vs != 0 ? 1 : 0);
}

std::int64_t Blocks(std::int64_t size) { return size / kBlockSize + (size % kBlockSize != 0); }

bool SourceEnded(const TFillEnd& filled) { return filled.ending == TVolumeEnding::SourceEnd; }

}  // namespace

const TSplitRules kSingleFileSplit{
    .method = TMethod::SingleFile,
    .sizeVolumes = SizeVolumes,
    .recordCount = PlannedVolumes,
    .progressMax = Blocks,
    .minimumFree = 2 * kBlockSize,
    .sourceEnded = SourceEnded,
    .diskQuestion =
        "The destination disk is full, please exchange it and\n\r click on OK to "
        "continue or Cancel to stop the split.",
};

void SplitSingleFile(TJobContext& ctx, std::optional<TSizePreset> preset) {
  Split(ctx, preset, kSingleFileSplit);
}

}  // namespace corvelle::engine
