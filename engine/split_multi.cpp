#include <algorithm>
#include <cerrno>
#include <vector>

#include "engine/errors.h"
#include "engine/largest_file.h"
#include "engine/operations.h"
#include "engine/split_checksums.h"
#include "engine/split_support.h"
#include "engine/volume_format.h"
#include "engine/volume_loops.h"
#include "engine/volume_set.h"

namespace corvelle::engine {

void SplitMultiFile(TJobContext& ctx, std::optional<TSizePreset> preset) {
  const TSplitJob& job = ctx.Job();
  platform::FileSystem& fs = ctx.Fs();
  try {
    // Preparation.
    const std::optional<TSplitSource> source = PrepareSplitSource(ctx);
    if (!source) return;

    // The size comes from the preset alone. The block that passes it stays in
    // the volume, so even a size of 0 or less (a custom count of 0 or 1) lets
    // exactly one block into every volume.
    if (!CheckSizePreset(ctx, preset)) return;
    std::int64_t vs = VolumeSizeFor(TMethod::MultiFile, *preset, 0, job.CustomBlocks);
    const std::int64_t size = source->size;
    if (!KeepVolumesWithinLargestFile(ctx, TMethod::MultiFile, size, vs)) return;
    // Disks that fill early add volumes, up to one a block.
    const std::optional<std::string> name = RecordableSourceName(
        ctx,
        SourceNameBudget(TMethod::MultiFile, DecimalDigits(job.SelectedCount), DecimalDigits(size),
                         DecimalDigits(LargestVolumeNumber(size)), DecimalDigits(source->age)));
    if (!name) return;

    ctx.SetProgressMax(std::max<std::int64_t>(size / kBlockSize, 1));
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
      const std::optional<std::string> record = ComposeVolumeRecord(
          TMethod::MultiFile, *name, size, source->age, volume, job.SelectedCount);
      if (!record) throw EUnHandled("record too long");
      const std::string path = VolumeFileName(job.OutputPath, volume, TMethod::MultiFile);

      TVolumeWriter writer(fs, path, *record);
      const TVolumeOpen opened = writer.Open(ctx, inputId);
      if (opened == TVolumeOpen::Refused) return;
      if (opened == TVolumeOpen::NoDisk) {
        // Nothing was written: ask for another disk and try the same number again.
        setLock.reset();
        if (AskForAnotherDisk(ctx, checksums, kMultiFileEndOfVolumeQuestion) == TAnswer::Cancel)
          return;
        continue;
      }
      if (volume == 1) setLock = writer.HoldLock();
      checksums.VolumeOpened(volume);
      const TFillEnd filled =
          ctx.Loops().fill(ctx, writer, {TMethod::MultiFile, *input, size, position, vs});
      TVolumeEnding ending = filled.ending;
      const std::optional<bool> ended =
          EndVolume(ctx, writer, path, ending, watch, checksums, position, volume);
      if (!ended) return;
      const bool movedOn = *ended;
      if (ending == TVolumeEnding::FileLimit) {
        // The file, not the disk, is full: the next volume goes to the same disk.
        ctx.SetJobState(kSplitContinuing);
        continue;
      }
      // A short read ends the source, whether or not its block filled the volume.
      if (!movedOn && filled.lastRead < kBlockSize) {
        checksums.WriteList();
        ctx.SetJobState(kJobComplete);
        return;
      }
      ctx.SetJobState(kSplitContinuing);
      if (!movedOn) continue;
      setLock.reset();
      if (AskForAnotherDisk(ctx, checksums, kMultiFileEndOfVolumeQuestion) == TAnswer::Cancel)
        return;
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
