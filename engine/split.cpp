#include <cerrno>
#include <cstdint>
#include <vector>

#include "engine/errors.h"
#include "engine/recovery/recovery_split.h"
#include "engine/split_checksums.h"
#include "engine/split_plan.h"
#include "engine/split_resume.h"
#include "engine/split_rules.h"
#include "engine/split_stream.h"
#include "engine/split_support.h"
#include "engine/volume_set.h"

namespace corvelle::engine {
namespace {

std::string StreamName(const std::string& path) { return path == "-" ? "standard input" : path; }

}  // namespace

void Split(TJobContext& ctx, std::optional<TSizePreset> preset, const TSplitRules& rules) {
  const TSplitJob& job = ctx.Job();
  platform::FileSystem& fs = ctx.Fs();
  const TMethod method = rules.method;
  const bool stream = job.FromStream;
  TRecordlessVolumes recordless;      // a stream's volumes until it has ended
  std::vector<std::int64_t> offsets;  // where each of them begins in the stream
  try {
    std::optional<TSplitPlan> plan = PlanSplit(ctx, preset, rules);
    if (!plan) return;
    const TSplitSource& source = plan->source;
    const TVolumeSizing& sizing = plan->sizing;
    // A stream's size, count and name change at its end.
    std::int64_t size = source.size;
    std::int64_t count = plan->count;
    std::string name = plan->name;

    // Every record, a file's or a stream's, by the rule a resume checks it by.
    const auto recordOf = [&](std::int64_t volume, std::int64_t dataOffset) {
      return PlannedRecord({method, sizing.volumeSize, size, name, source.age, count}, volume,
                           dataOffset);
    };

    // On removable media a recovery volume must fit on one disk, which is
    // known before the first is written.
    if (!stream && !RecoveryVolumesFit(ctx, plan->Set(method))) return;

    ctx.SetProgressMax(stream ? 0 : rules.progressMax(size));
    std::unique_ptr<platform::File> input =
        stream ? fs.OpenStream(job.InputPath) : fs.OpenRead(job.InputPath);
    if (!input) {
      ctx.SetFailure(job.InputPath, errno);
      ctx.SetResultCode(kResultSplitFailed);
      return;
    }
    const auto inputId = input->Identity();
    if (!stream && !RecoveryVolumesSpareSource(ctx, inputId)) return;
    TSourceWatch watch(*input, job.InputPath);
    TSplitChecksums checksums(ctx);
    std::optional<TStreamSource> streamSource;
    if (stream) streamSource.emplace(std::move(input));

    TSplitCursor at;
    std::vector<std::int64_t> dataLengths;  // of each data volume kept
    // Volume 1 stays locked while the set is written to its disk, so that a
    // second split onto the same names stops at once instead of mixing sets.
    // A disk change lets it go: the disk must be free to leave.
    std::unique_ptr<platform::LockHold> setLock;
    const auto anotherDisk = [&] {
      if (stream) {
        RefuseStreamDiskChange(ctx, "The destination disk is full.");
        return false;
      }
      setLock.reset();
      return AskForAnotherDisk(ctx, checksums, rules.diskQuestion) == TAnswer::Ok;
    };
    // Once the last data volume is kept: the recovery volumes, then the list.
    const auto finish = [&](platform::File* file) {
      const TSplitRecoverySet recoverySet{method,
                                          name,
                                          size,
                                          source.age,
                                          count,
                                          dataLengths,
                                          file,
                                          [&] { return anotherDisk(); },
                                          [&] { return watch.CheckUnchanged(ctx); }};
      if (!WriteSplitRecovery(ctx, checksums, recoverySet)) return;
      checksums.WriteList();
      ctx.SetJobState(kJobComplete);
    };
    if (job.ResumeAt != 0 && !stream) {
      // A stopped set of this source goes on where it is no longer whole.
      const TSetPlan set = plan->Set(method);
      const std::optional<TResumePoint> point =
          job.ResumeAt == kResumeFind ? FindResumePoint(ctx, set, *input, checksums)
                                      : ResumeAt(ctx, set, job.ResumeAt, *input, checksums);
      if (!point) return;
      at = point->at;
      dataLengths = PlannedDataLengths(set, at.volume - 1);
      checksums.ReplaceOlderLists();
      if (point->complete) return finish(input.get());
      ClearStaleVolumes(ctx, set, at.volume);
      if (at.volume > 1) ctx.SetJobState(kSplitContinuing);
    }
    for (;;) {
      ctx.StopPoint();
      if (rules.minimumFree > 0) {
        while (fs.DriveFreeBytes(job.OutputPath) < rules.minimumFree)
          if (!anotherDisk()) return;
      }
      // A stream's volumes take their records once it has ended.
      const std::optional<std::string> record =
          stream ? std::optional<std::string>("") : recordOf(at.volume, at.position);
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
      if (stream) {
        // A stream's volumes take their records later: none is followed.
        checksums.VolumeOpened(at.volume, nullptr);
        const TFillEnd filled = streamSource->Fill(ctx, writer, method, sizing.volumeSize);
        const int error = writer.LastError();
        if (filled.ending == TVolumeEnding::WriteFailed || !writer.Finish(true)) {
          RefuseStreamDiskChange(ctx, "The volume " + writer.Path() + " cannot be written: " +
                                          platform::SystemErrorText(error != 0 ? error : ENOSPC) +
                                          ".");
          return;
        }
        recordless.Add(writer.Path(), writer.Identity(), writer.DataLength());
        dataLengths.push_back(writer.DataLength());
        ctx.AddKept(writer.DataLength());
        offsets.push_back(at.position);
        at.position += writer.DataLength();
        ++at.volume;
        if (!rules.sourceEnded(filled)) {
          ctx.SetJobState(kSplitContinuing);
          continue;
        }
        // A stream that ended because its writer was stopped with this
        // split (Ctrl-C on a pipeline) is no whole source.
        ctx.StopPoint();
        size = streamSource->Total();
        count = rules.recordCount(job, size, sizing.volumeSize);
        name = FitSourceName(name, RecordNameBudget(method, source.age, size, count));
        const auto recordFor = [&](std::int64_t volume) {
          return recordOf(volume, offsets[static_cast<std::size_t>(volume - 1)]);
        };
        if (!recordless.WriteRecords(ctx, recordFor, checksums)) return;
        return finish(nullptr);
      }
      const TVolumeFill fill{
          method, *input, size, at.position, sizing.volumeSize, sizing.floppyPause};
      checksums.VolumeOpened(at.volume, &writer, &fill);
      const TFillEnd filled = ctx.Loops().fill(ctx, writer, fill);
      const std::int64_t closing = at.volume;
      const TVolumeEnd end = EndVolume(ctx, writer, filled.ending, watch, checksums, at);
      if (at.volume != closing) dataLengths.push_back(writer.DataLength());
      switch (end) {
        case TVolumeEnd::Stop:
          return;
        case TVolumeEnd::SameDisk:
          // A volume whose write failed never ends the source.
          if (filled.ending != TVolumeEnding::WriteFailed && rules.sourceEnded(filled))
            return finish(input.get());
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
    if (const std::string note = recordless.Note(); !note.empty()) ctx.SetFailure(note);
    throw;  // the worker reports it
  } catch (const std::exception& e) {
    const std::string note = recordless.Note();
    ctx.SetFailure((stream ? StreamName(job.InputPath) : job.InputPath) + ": " + e.what() +
                   (note.empty() ? "" : "; " + note));
    ctx.SetResultCode(kResultSplitFailed);
  } catch (...) {
    ctx.SetResultCode(kResultSplitFailed);
  }
  // Told with the outcome: a stream that broke off leaves volumes no
  // restore takes for whole.
  if (const std::string note = recordless.Note(); !note.empty()) ctx.SetFailure(note);
}

}  // namespace corvelle::engine
