#include <algorithm>
#include <cerrno>
#include <vector>

#include "engine/errors.h"
#include "engine/operations.h"
#include "engine/restore_checksums.h"
#include "engine/restore_support.h"
#include "engine/volume_format.h"
#include "engine/volume_loops.h"
#include "engine/volume_set.h"
#include "platform/paths.h"

namespace corvelle::engine {
namespace {

constexpr const char* kCorruptMessage = "The archive file is corrupt.\n\r Terminating restore.";
constexpr const char* kNoRoomQuestion =
    "There isn't enough free space on the destination drive. Please insert a new\n\rdisk and click "
    "on OK to continue or Cancel to stop.";
constexpr const char* kEndOfVolumeQuestion =
    "Reached the end of volume. Please insert the next\n\r disk and click on OK to continue or "
    "Cancel to Stop.";

std::string WrongVolumeQuestion(std::int64_t volume) {
  return "This is not the right volume in the sequence.\n\rPlease insert the disk with volume #" +
         std::to_string(volume) + "\n\r and click on OK to continue or Cancel to stop.";
}

}  // namespace

void RestoreSingleFile(TJobContext& ctx) {
  const TSplitJob& job = ctx.Job();
  platform::FileSystem& fs = ctx.Fs();
  std::string reading = job.InputPath;  // the volume a failure names
  try {
    std::int64_t index = 1;
    std::int64_t restored = 0;
    const TVolumeSetName set = LocateVolumeSet(fs, job.InputPath);
    const std::string destination = platform::WithTrailingSeparator(job.DestDirectory);
    TRestoreOutput output(ctx);
    if (!output.CheckDirectory(job.DestDirectory)) return;
    TRestoreChecksums checksums(ctx, set, TMethod::SingleFile);

    std::optional<TRestoreFields> first;  // volume 1's record, which the others must match
    do {
      const std::string path = set.PathOf(index);
      if (!fs.FileExists(path)) {
        if (ctx.AskUser(WrongVolumeQuestion(index), TAskKind::Confirmation) == TAnswer::Cancel)
          return;
        continue;
      }
      reading = path;
      if (!checksums.BeforeVolume()) return;
      std::unique_ptr<platform::File> volume = fs.OpenRead(path);
      if (!volume) {
        ctx.SetFailure(path, errno);
        throw EUnHandled(kUnhandledMessage);
      }
      if (!output.CheckNotOutput(*volume, path)) return;
      TVolumeRecord record;
      TRestoreFields fields;
      try {
        record = ReadRecordOrThrow(*volume);
        fields = RestoreFieldsOf(record);
      } catch (const ENotSplitFile&) {
        if (checksums.ExplainRefused(path)) return;
        throw;
      }
      // A volume of another set (other size or name) is as wrong as a wrong number.
      if (!BelongsAt(fields, record.DataLength(), index, first, restored)) {
        if (checksums.ExplainRefused(path)) return;
        ctx.AskUser(kCorruptMessage, TAskKind::Error);
        return;
      }

      if (index == 1) {
        first = fields;
        if (fs.DriveFreeBytes(job.DestDirectory) < fields.sourceSize &&
            ctx.AskUser(kNoRoomQuestion, TAskKind::Confirmation) == TAnswer::Cancel)
          return;
        ctx.SetProgressMax(std::max<std::int64_t>(fields.sourceSize / kBlockSize, 1));
        if (!output.Create(destination + fields.sourceName, set, job.InputPath, fields.sourceSize))
          return;
      }

      // Copy every byte before the record.
      const TVolumeCopy copy =
          ctx.Loops().copy(ctx, *volume, path, record.DataLength(), output, checksums.Hasher());
      if (!copy.outputOk) return;
      restored += copy.written;
      ctx.AddKept(copy.written);
      volume.reset();
      if (copy.read < record.fileSize && restored < fields.sourceSize) {
        ctx.SetJobState(kRestoreContinuing);
        ctx.AskUser(kBadSectorsMessage, TAskKind::Error);
        return;
      }
      if (!checksums.AfterVolume(path)) return;

      if (restored < fields.sourceSize) {
        ctx.SetJobState(kRestoreContinuing);
        if (!fs.FileExists(set.PathOf(index + 1)) &&
            ctx.AskUser(kEndOfVolumeQuestion, TAskKind::Confirmation) == TAnswer::Cancel)
          return;
        ++index;
        continue;
      }
      if (!output.Close()) return;
      ctx.SetJobState(kJobComplete);
      return;
    } while (true);
  } catch (const ENoOverwrite&) {
    ctx.SetResultCode(kResultRestoreExists);
  } catch (const EUnHandled&) {
    ctx.SetFailure(reading + ": cannot be read");
    ctx.SetResultCode(kResultRestoreFailed);
  } catch (const ENotSplitFile&) {
    ctx.SetFailure(reading + ": not a volume: no valid volume record ends it");
    ctx.SetResultCode(kResultNotSplitFile);
  }
}

}  // namespace corvelle::engine
