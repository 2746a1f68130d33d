#include "engine/volume_loops.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "engine/errors.h"
#include "engine/volume_set.h"
#include "platform/paths.h"

namespace corvelle::engine {
namespace {

constexpr std::int32_t kFloppyPause = 250;

std::int64_t BlocksIn(std::int64_t bytes) { return (bytes + kBlockSize - 1) / kBlockSize; }

// Bytes of the source a volume holding `data` bytes still takes, before the
// block that the rules leave for the next volume.
std::int64_t VolumeRoom(TMethod method, std::int64_t volumeSize, std::int64_t data,
                        std::int64_t left) {
  if (method == TMethod::SingleFile) {
    // A block joins only while the data stays strictly below VS with it.
    const std::int64_t below = volumeSize - 1 - data;
    return left <= below ? left : std::max<std::int64_t>(below, 0) / kBlockSize * kBlockSize;
  }
  // Blocks join until the data passes VS; the block that passes it stays.
  const std::int64_t full = (volumeSize < 0 ? 1 : volumeSize / kBlockSize + 1) * kBlockSize;
  return std::min(left, full - data);
}

}  // namespace

std::int64_t PlannedVolumeData(const TVolumeFill& fill, std::int64_t position) {
  return VolumeRoom(fill.method, fill.volumeSize, 0,
                    std::max<std::int64_t>(fill.sourceSize - position, 0));
}

TFillEnd FillVolumeInRuns(TJobContext& ctx, TVolumeWriter& writer, const TVolumeFill& fill) {
  const bool single = fill.method == TMethod::SingleFile;
  // On a floppy every block is paced, so every block is a run of its own.
  // Where runs share the source's extents, a volume is one run: it takes
  // microseconds, and progress and stops come between volumes.
  const bool shared =
      !fill.floppyPause &&
      ctx.Copier().Shares(ctx.Fs(), fill.source, platform::DirectoryPrefix(writer.Path()));
  const std::int64_t cap = fill.floppyPause ? kBlockSize
                           : shared         ? std::numeric_limits<std::int64_t>::max()
                                            : kRunBytes;
  const auto pause = [&](std::int64_t blocks) {
    if (fill.floppyPause && blocks > 0)
      ctx.Fs().Sleep(static_cast<std::int32_t>(kFloppyPause * blocks));
  };
  for (;;) {
    ctx.StopPoint();
    const std::int64_t at = fill.position + writer.DataLength();
    const std::int64_t left = std::max<std::int64_t>(fill.sourceSize - at, 0);
    if (left == 0) {
      // Nothing left to read: the read that finds the end counts (and a
      // multi-file volume size below zero still calls the volume full).
      ctx.StepProgress();
      pause(1);
      const bool full = !single && writer.DataLength() > fill.volumeSize;
      return {full ? TVolumeEnding::Full : TVolumeEnding::SourceEnd, 0};
    }
    const std::int64_t room = VolumeRoom(fill.method, fill.volumeSize, writer.DataLength(), left);
    const std::int64_t run = std::min(room, cap);

    const TRunResult moved = writer.AppendRun(ctx.Copier(), fill.source, at, run, shared);
    if (moved.sourceShort) {
      const int error = fill.source.LastError();
      throw EUnHandled(error != 0 ? platform::SystemErrorText(error)
                                  : "it ended before the size taken when the split started");
    }
    if (moved.targetShort) {
      // The whole blocks the disk took count; the block it did not take was
      // read (and paused for) but is counted when the next disk takes it.
      const std::int64_t whole = moved.stored / kBlockSize;
      ctx.StepProgress(whole);
      pause(whole + 1);
      return {TVolumeEnding::WriteFailed, kBlockSize};
    }
    ctx.StepProgress(BlocksIn(run));
    pause(BlocksIn(run));
    const std::int64_t lastRead = run % kBlockSize != 0 ? run % kBlockSize : kBlockSize;
    if (!single && writer.DataLength() > fill.volumeSize) return {TVolumeEnding::Full, lastRead};
    if (run < room) continue;  // cut to a run's length: more of the volume follows
    if (run == left) {
      if (lastRead < kBlockSize) return {TVolumeEnding::SourceEnd, lastRead};
      continue;  // a last full block: the next pass reads the end
    }
    // The next block does not fit (the multi-file rule ended the volume
    // above): it is read and counted here, and read again for the next volume.
    ctx.StepProgress();
    pause(1);
    return {TVolumeEnding::Full, std::min<std::int64_t>(left - run, kBlockSize)};
  }
}

TVolumeCopy CopyVolumeInRuns(TJobContext& ctx, platform::File& volume, std::int64_t dataLength,
                             TRestoreOutput& output, THasher* hasher) {
  // The bytes are read in order from the volume's start.
  struct Hashing final : TByteObserver {
    explicit Hashing(THasher& hasher) : hasher_(hasher) {}
    void Bytes(std::int64_t, const char* data, std::int64_t count) override {
      hasher_.Update(data, static_cast<std::size_t>(count));
    }
    THasher& hasher_;
  };
  std::optional<Hashing> hashing;
  if (hasher) hashing.emplace(*hasher);
  TByteObserver* observer = hashing ? &*hashing : nullptr;
  TVolumeCopy copy;
  // Reads of whole blocks counted so far. A block-by-block read makes one
  // read per whole block and one more, short, that finds the end.
  std::int64_t counted = 0;
  const auto countTo = [&](std::int64_t reads) {
    ctx.StepProgress(reads - counted);
    counted = reads;
  };

  // Where the volume's blocks can be shared into the output, its data are one
  // run (the kernel copies only a last, partial block); progress and stops
  // come between volumes.
  const bool whole = !hasher && ctx.Copier().Shares(ctx.Fs(), volume, output.Directory());
  while (copy.read < dataLength) {
    ctx.StopPoint();
    const std::int64_t run =
        whole ? dataLength - copy.read : std::min(dataLength - copy.read, kRunBytes);
    const TRunResult moved = output.CopyIn(ctx.Copier(), {volume, copy.read, observer}, run, whole);
    if (moved.targetShort) {
      // The block whose write failed is not counted.
      countTo((copy.written + moved.stored) / kBlockSize);
      copy.outputOk = output.WriteFailed();
      return copy;
    }
    copy.read += moved.read;
    copy.written += moved.stored;
    if (moved.sourceShort) {
      countTo(copy.read / kBlockSize + 1);
      return copy;
    }
    countTo(copy.read / kBlockSize);
  }
  // The record, read to the volume's end as the block-by-block read did.
  for (;;) {
    const std::int64_t n = ctx.Copier().Read({volume, copy.read, observer}, kRunBytes);
    copy.read += n;
    if (n < kRunBytes) break;
  }
  countTo(copy.read / kBlockSize + 1);
  return copy;
}

}  // namespace corvelle::engine
