#pragma once
// The loops that move one volume's bytes: a split's fill of a volume from the
// source, and a restore's copy of a volume's data to the restored file. The
// 8192-byte block is the unit of the format, of volume boundaries, of
// cut-backs and of progress; the bytes themselves move in runs of whole
// blocks, planned from the sizes alone, that end exactly where the
// block-by-block rules end a volume.
#include <cstdint>
#include <string>

#include "engine/checksum.h"
#include "engine/job_context.h"
#include "engine/restore_support.h"
#include "engine/split_support.h"
#include "engine/volume_format.h"
#include "platform/files.h"

namespace corvelle::engine {

// What a split's volume loop works from.
struct TVolumeFill {
  TMethod method;
  platform::File& source;
  std::int64_t sourceSize;   // the size the records announce
  std::int64_t position;     // source offset of the volume's first data byte
  std::int64_t volumeSize;   // VS
  bool floppyPause = false;  // 250 ms after every block read
};

struct TFillEnd {
  TVolumeEnding ending;
  std::int64_t lastRead;  // bytes of the last block read; less than a block ends the source
};

// Fills the writer's volume: one progress step per block read, exactly as
// many as a block-by-block loop would give; a block the disk did not take is
// not counted. Throws EUnHandled when the source cannot be read to its size.
TFillEnd FillVolumeInRuns(TJobContext& ctx, TVolumeWriter& writer, const TVolumeFill& fill);

// The data a volume of the fill's size takes from `position` on where every
// write succeeds: what FillVolumeInRuns stores unless a disk fills.
std::int64_t PlannedVolumeData(const TVolumeFill& fill, std::int64_t position);

// Reads the volume from its start to its end and writes its first
// `dataLength` bytes to the output, so that no record byte reaches it. One
// progress step per block read, as a block-by-block read until the first short
// read gives them; a failed read ends the copy like the volume's end. A
// hasher takes every byte read, the record included.
TVolumeCopy CopyVolumeInRuns(TJobContext& ctx, platform::File& volume, std::int64_t dataLength,
                             TRestoreOutput& output, THasher* hasher);

using TFillVolume = TFillEnd (*)(TJobContext&, TVolumeWriter&, const TVolumeFill&);
using TCopyVolume = TVolumeCopy (*)(TJobContext&, platform::File&, std::int64_t, TRestoreOutput&,
                                    THasher*);

// The loops a job uses. A test seam, kept on purpose: the equivalence test
// runs every job again with a block-by-block reference in their place and
// requires the same volumes, files, questions and progress. Products leave it
// at its defaults.
struct TVolumeLoops {
  TFillVolume fill = FillVolumeInRuns;
  TCopyVolume copy = CopyVolumeInRuns;
};

// A run moves at most this much: the bar and a stop request see every run.
inline constexpr std::int64_t kRunBytes = 1 << 20;

}  // namespace corvelle::engine
