#include <cerrno>

#include "engine/errors.h"
#include "engine/largest_file.h"
#include "engine/split_checksums.h"
#include "engine/split_rules.h"
#include "engine/split_support.h"
#include "engine/volume_set.h"

namespace corvelle::engine {

void Split(TJobContext& ctx, std::optional<TSizePreset> preset, const TSplitRules& rules) {
  const TSplitJob& job = ctx.Job();
  platform::FileSystem& fs = ctx.Fs();
  const TMethod method = rules.method;
  try {
    // The plan: the source, the volume size, and what every record carries.
    const std::optional<TSplitSource> source = PrepareSplitSource(ctx);
    if (!source) return;
    if (!CheckSizePreset(ctx, preset)) return;
    std::optional<TVolumeSizing> sizing = rules.sizeVolumes(ctx, *preset);
    if (!sizing) return;
    const std::int64_t size = source->size;
    if (!KeepVolumesWithinLargestFile(ctx, method, size, sizing->volumeSize)) return;
    const std::int64_t count = rules.recordCount(job, size, sizing->volumeSize);
    // Disks that fill early add volumes, up to one a block.
    const std::optional<std::string> name = RecordableSourceName(
        ctx,
        SourceNameBudget(method, DecimalDigits(count), DecimalDigits(size),
                         DecimalDigits(LargestVolumeNumber(size)), DecimalDigits(source->age)));
    if (!name) return;

    ctx.SetProgressMax(rules.progressMax(size));
    std::unique_ptr<platform::File> input = fs.OpenRead(job.InputPath);
    if (!input) {
      ctx.SetFailure(job.InputPath, errno);
      ctx.SetResultCode(kResultSplitFailed);
      return;
    }
    const auto inputId = input->Identity();
    TSourceWatch watch(*input, job.InputPath);
    TSplitChecksums checksums(ctx);

    TSplitCursor at;
    // Volume 1 stays locked while the set is written to its disk, so that a
    // second split onto the same names stops at once instead of mixing sets.
    // A disk change lets it go: the disk must be free to leave.
    std::unique_ptr<platform::LockHold> setLock;
    const auto anotherDisk = [&] {
      setLock.reset();
      return AskForAnotherDisk(ctx, checksums, rules.diskQuestion) == TAnswer::Ok;
    };
    for (;;) {
      ctx.StopPoint();
      if (rules.minimumFree > 0) {
        while (fs.DriveFreeBytes(job.OutputPath) < rules.minimumFree)
          if (!anotherDisk()) return;
      }
      const std::optional<std::string> record =
          ComposeVolumeRecord(method, *name, size, source->age, at.volume, count);
      if (!record) throw EUnHandled("record too long");

      TVolumeWriter writer(fs, VolumeFileName(job.OutputPath, at.volume, method), *record);
      const TVolumeOpen opened = writer.Open(ctx, inputId);
      if (opened == TVolumeOpen::Refused) return;
      if (opened == TVolumeOpen::NoDisk) {
        // Nothing was written: the same number goes to the next disk.
        if (!anotherDisk()) return;
        continue;
      }
      if (at.volume == 1) setLock = writer.HoldLock();
      checksums.VolumeOpened(at.volume);
      const TFillEnd filled = ctx.Loops().fill(
          ctx, writer,
          {method, *input, size, at.position, sizing->volumeSize, sizing->floppyPause});
      switch (EndVolume(ctx, writer, filled.ending, watch, checksums, at)) {
        case TVolumeEnd::Stop:
          return;
        case TVolumeEnd::SameDisk:
          // A volume whose write failed never ends the source.
          if (filled.ending != TVolumeEnding::WriteFailed && rules.sourceEnded(filled)) {
            checksums.WriteList();
            ctx.SetJobState(kJobComplete);
            return;
          }
          ctx.SetJobState(kSplitContinuing);
          break;
        case TVolumeEnd::NextDisk:
          ctx.SetJobState(kSplitContinuing);
          if (!anotherDisk()) return;
          break;
      }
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
