#pragma once
// The volume loops as they were before runs: one 8192-byte read and write per
// block, with one progress step per block read. The reference the run loops
// must match in every observable way.
#include "engine/volume_loops.h"

namespace corvelle::test {

engine::TFillEnd FillVolumeByBlocks(engine::TJobContext& ctx, engine::TVolumeWriter& writer,
                                    const engine::TVolumeFill& fill);
engine::TVolumeCopy CopyVolumeByBlocks(engine::TJobContext& ctx, platform::File& volume,
                                       std::int64_t dataLength, engine::TRestoreOutput& output,
                                       engine::THasher* hasher);

inline const engine::TVolumeLoops kBlockLoops{FillVolumeByBlocks, CopyVolumeByBlocks};

}  // namespace corvelle::test
