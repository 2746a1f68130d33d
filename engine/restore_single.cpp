// The single-file method's restore: the file goes to the destination
// directory; a missing volume is asked for by its number, a volume that is
// not one of the set ends the restore; the next volume is asked for only
// when it is not there already.
#include "engine/errors.h"
#include "engine/operations.h"
#include "engine/restore_rules.h"
#include "engine/volume_set.h"
#include "platform/output_places.h"
#include "platform/paths.h"

namespace corvelle::engine {
namespace {

constexpr const char* kCorruptMessage = "The archive file is corrupt.\n\r Terminating restore.";

TRestoreDirectory Directory(TJobContext& ctx) {
  const std::string& directory = ctx.Job().DestDirectory;
  return {directory, platform::WithTrailingSeparator(directory)};
}

TRefusedNext Refused(TJobContext& ctx, const TRefusedVolume& volume) {
  switch (volume.why) {
    case TRefusal::Missing:
      return RefusedNextOf(
          ctx.AskUser(AskingFor("This is not the right volume in the sequence.\n\rPlease "
                                "insert the disk with volume #" +
                                    std::to_string(volume.index) +
                                    "\n\r and click on OK to continue or Cancel to stop.",
                                volume.path),
                      volume.skippable ? TAskKind::SkippableDisk : TAskKind::Confirmation));
    case TRefusal::Unreadable:
      if (const std::string kind = platform::SpecialFileKind(volume.path); !kind.empty())
        ctx.SetFailure(volume.path + ": " + kind + ", not a volume file");
      else if (volume.error != 0)
        ctx.SetFailure(volume.path, volume.error);
      throw EUnHandled(kUnhandledMessage);
    case TRefusal::NotRecord:
      throw ENotSplitFile(kNotSplitFileMessage);
    case TRefusal::Foreign:
      break;
  }
  ctx.AskUser(kCorruptMessage, TAskKind::Error);
  return TRefusedNext::End;
}

// A volume that read short while the file wants more would leave a hole.
bool EndsShort(TJobContext& ctx, const TVolumeCopy& copy, const TVolumeRecord& record,
               bool incomplete) {
  if (copy.read >= record.fileSize || !incomplete) return false;
  ctx.SetJobState(kRestoreContinuing);
  ctx.AskUser(kBadSectorsMessage, TAskKind::Error);
  return true;
}

}  // namespace

const TRestoreRules kSingleFileRestore{
    .method = TMethod::SingleFile,
    .directory = Directory,
    .missingFirst = true,
    .refused = Refused,
    .noRoomQuestion =
        "There isn't enough free space on the destination drive. Please insert a "
        "new\n\rdisk and click on OK to continue or Cancel to stop.",
    .endsShort = EndsShort,
    .nextQuestion =
        "Reached the end of volume. Please insert the next\n\r disk and click on OK to "
        "continue or Cancel to Stop.",
    .nextAskedAlways = false,
};

void RestoreSingleFile(TJobContext& ctx) { Restore(ctx, kSingleFileRestore); }

}  // namespace corvelle::engine
