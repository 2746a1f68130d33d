#include <cerrno>

#include "engine/errors.h"
#include "engine/largest_file.h"
#include "engine/operations.h"
#include "engine/split_checksums.h"
#include "engine/split_support.h"
#include "engine/volume_format.h"
#include "engine/volume_loops.h"
#include "engine/volume_set.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace corvelle::engine {
namespace {

constexpr const char* kDiskFullQuestion =
    "The destination disk is full, please exchange it and\n\r click on OK to continue or Cancel "
    "to stop the split.";
constexpr std::int32_t kMinimumFree = 2 * kBlockSize;
constexpr std::int32_t kFloppyCapacity = 1457664;

}  // namespace

void SplitSingleFile(TJobContext& ctx, std::optional<TSizePreset> preset) {
  const TSplitJob& job = ctx.Job();
  platform::FileSystem& fs = ctx.Fs();
  try {
    // Preparation.
    const std::optional<TSplitSource> source = PrepareSplitSource(ctx);
    if (!source) return;

    const std::int64_t capacity = fs.DriveCapacity(job.OutputPath);
    if (!CheckSizePreset(ctx, preset)) return;
    std::int64_t vs = VolumeSizeFor(TMethod::SingleFile, *preset, capacity, job.CustomBlocks);
    if (!CheckVolumeSize(ctx, vs, *preset, capacity)) return;
    const std::int64_t size = source->size;
    if (!KeepVolumesWithinLargestFile(ctx, TMethod::SingleFile, size, vs)) return;
    const std::int64_t volumeCount = size / vs + (size % vs != 0 ? 1 : 0);

    // Disks that fill early add volumes, up to one a block.
    const std::optional<std::string> name = RecordableSourceName(
        ctx,
        SourceNameBudget(TMethod::SingleFile, DecimalDigits(volumeCount), DecimalDigits(size),
                         DecimalDigits(LargestVolumeNumber(size)), DecimalDigits(source->age)));
    if (!name) return;

    ctx.SetProgressMax(size / kBlockSize + (size % kBlockSize != 0 ? 1 : 0));
    std::unique_ptr<platform::File> input = fs.OpenRead(job.InputPath);
    if (!input) {
      ctx.SetFailure(job.InputPath, errno);
      ctx.SetResultCode(kResultSplitFailed);
      return;
    }
    const auto inputId = input->Identity();
    TSourceWatch watch(*input, job.InputPath);
    TSplitChecksums checksums(ctx);

    std::int64_t volume = 1;
    std::int64_t position = 0;  // source offset of the next volume's data
    // Volume 1 stays locked while the set is written to its disk, so that a
    // second split onto the same names stops at once instead of mixing sets.
    // A disk change lets it go: the disk must be free to leave.
    std::unique_ptr<platform::LockHold> setLock;
    for (;;) {
      ctx.StopPoint();
      // Room for two blocks before each volume.
      while (fs.DriveFreeBytes(job.OutputPath) < kMinimumFree) {
        setLock.reset();
        if (AskForAnotherDisk(ctx, checksums, kDiskFullQuestion) == TAnswer::Cancel) return;
      }
      const std::optional<std::string> record =
          ComposeVolumeRecord(TMethod::SingleFile, *name, size, source->age, volume, volumeCount);
      if (!record) throw EUnHandled("record too long");
      const std::string path = VolumeFileName(job.OutputPath, volume, TMethod::SingleFile);

      TVolumeWriter writer(fs, path, *record);
      const TVolumeOpen opened = writer.Open(ctx, inputId);
      if (opened == TVolumeOpen::Refused) return;
      if (opened == TVolumeOpen::NoDisk) {
        // Nothing was written: ask for another disk and try the same number again.
        setLock.reset();
        if (AskForAnotherDisk(ctx, checksums, kDiskFullQuestion) == TAnswer::Cancel) return;
        continue;
      }
      if (volume == 1) setLock = writer.HoldLock();
      checksums.VolumeOpened(volume);
      TVolumeEnding ending =
          ctx.Loops()
              .fill(ctx, writer,
                    {TMethod::SingleFile, *input, size, position, vs, capacity <= kFloppyCapacity})
              .ending;
      const std::optional<bool> ended =
          EndVolume(ctx, writer, path, ending, watch, checksums, position, volume);
      if (!ended) return;
      const bool movedOn = *ended;
      if (ending == TVolumeEnding::FileLimit) {
        // The file, not the disk, is full: the next volume goes to the same disk.
        ctx.SetJobState(kSplitContinuing);
        continue;
      }
      if (ending == TVolumeEnding::SourceEnd && !movedOn) {
        checksums.WriteList();
        ctx.SetJobState(kJobComplete);
        return;
      }
      ctx.SetJobState(kSplitContinuing);
      if (!movedOn) continue;
      setLock.reset();
      if (AskForAnotherDisk(ctx, checksums, kDiskFullQuestion) == TAnswer::Cancel) return;
    }
  } catch (const ENoOverwrite&) {
    ctx.SetResultCode(kResultSplitExists);
  } catch (const TJobStopped&) {
    throw;  // the worker reports it
  } catch (const std::exception& e) {
    ctx.SetFailure(job.InputPath + ": " + e.what());
    ctx.SetResultCode(kResultSplitFailed);
  } catch (...) {
    ctx.SetResultCode(kResultSplitFailed);
  }
}

}  // namespace corvelle::engine
