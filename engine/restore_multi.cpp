#include <algorithm>
#include <cerrno>
#include <optional>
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

constexpr const char* kWrongVolumeQuestion =
    "This is not the right volume in the sequence.\n\r Please insert a new disk and click OK\n\rto "
    "continue or cancel to exit.";
constexpr const char* kNoRoomQuestion =
    "There isn't enough free space on the.\n\r destination drive. Please insert a new disk and "
    "click OK\n\rto continue or cancel to exit.";

// Where the restored file goes: the output path when it names a directory
// (with or without its closing separator), else the directory part of it.
std::string OutputDirectory(platform::FileSystem& fs, const std::string& outputPath) {
  if (platform::EndsWithSeparator(outputPath)) return outputPath;
  if (!outputPath.empty() && fs.DirectoryExists(outputPath))
    return platform::WithTrailingSeparator(outputPath);
  return platform::DirectoryPrefix(outputPath);
}

struct TWantedVolume {
  TVolumeRecord record;
  TRestoreFields fields;
};

// The volume's record, when the volume can stand at `index` of the set that
// volume 1 began: a valid record with that number, the same source, and no
// more data than the source has left. Anything else is the wrong disk.
std::optional<TWantedVolume> ReadWantedVolume(platform::File& volume, std::int64_t index,
                                              const std::optional<TRestoreFields>& first,
                                              std::int64_t restored) {
  TRecordRead read = ReadVolumeRecord(volume);
  if (read.status != TRecordStatus::Ok) return std::nullopt;
  TRestoreFields fields;
  try {
    fields = RestoreFieldsOf(read.record);
  } catch (const ENotSplitFile&) {
    return std::nullopt;
  }
  if (!BelongsAt(fields, read.record.DataLength(), index, first, restored)) return std::nullopt;
  return TWantedVolume{std::move(read.record), std::move(fields)};
}

}  // namespace

void RestoreMultiFile(TJobContext& ctx) {
  const TSplitJob& job = ctx.Job();
  platform::FileSystem& fs = ctx.Fs();
  std::string reading = job.InputPath;  // the volume a failure names
  try {
    std::int64_t index = 1;
    std::int64_t restored = 0;
    const TVolumeSetName set = LocateVolumeSet(fs, job.InputPath);
    const std::string directory = OutputDirectory(fs, job.OutputPath);
    TRestoreOutput output(ctx);
    if (!output.CheckDirectory(directory)) return;
    TRestoreChecksums checksums(ctx, set, TMethod::MultiFile);

    std::optional<TRestoreFields> first;  // volume 1's record, which the others must match
    for (;;) {
      const std::string path = set.PathOf(index);
      reading = path;
      if (!checksums.BeforeVolume()) return;
      std::unique_ptr<platform::File> volume = fs.OpenRead(path);
      if (volume && !output.CheckNotOutput(*volume, path)) return;
      const std::optional<TWantedVolume> wanted =
          volume ? ReadWantedVolume(*volume, index, first, restored) : std::nullopt;
      // The list is found beside the volumes of a set in one folder, or with
      // the last disk, where a wrong disk is past: a refused volume whose
      // bytes the list does not know is damaged, not merely misplaced.
      if (!wanted && volume && checksums.ExplainRefused(path)) return;
      if (!wanted) {
        // OK reads the same volume again, from the disk now in the drive.
        volume.reset();
        if (ctx.AskUser(kWrongVolumeQuestion, TAskKind::Confirmation) == TAnswer::Cancel) return;
        continue;
      }
      const TVolumeRecord& record = wanted->record;

      if (index == 1) {
        first = wanted->fields;
        if (fs.DriveFreeBytes(directory) < first->sourceSize &&
            ctx.AskUser(kNoRoomQuestion, TAskKind::Confirmation) == TAnswer::Cancel)
          return;
        ctx.SetProgressMax(std::max<std::int64_t>(first->sourceSize / kBlockSize, 1));
        if (!output.Create(directory + first->sourceName, set, job.InputPath, first->sourceSize))
          return;
      }

      // Every byte before the record is data.
      const TVolumeCopy copy = ctx.Loops().copy(ctx, *volume, set.PathOf(index),
                                                record.DataLength(), output, checksums.Hasher());
      if (!copy.outputOk) return;
      restored += copy.written;
      ctx.AddKept(copy.written);
      volume.reset();
      if (copy.written < record.DataLength()) {
        // A read failed part way: going on would leave a hole in the file.
        ctx.AskUser(kBadSectorsMessage, TAskKind::Error);
        ctx.SetResultCode(kResultRestoreFailed);
        return;
      }
      if (!checksums.AfterVolume(path)) return;

      if (restored < first->sourceSize) {
        ctx.SetJobState(kRestoreContinuing);
        ++index;
        if (ctx.AskUser(kMultiFileEndOfVolumeQuestion, TAskKind::Confirmation) == TAnswer::Cancel)
          return;
        continue;
      }
      if (!output.Close()) return;
      ctx.SetJobState(kJobComplete);
      return;
    }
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
