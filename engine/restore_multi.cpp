// The multi-file method's restore: the file goes where the output path
// points; any volume that cannot stand at its place is a wrong disk, to be
// exchanged; every volume's end asks for the next disk.
#include "engine/operations.h"
#include "engine/restore_rules.h"
#include "engine/volume_set.h"
#include "platform/paths.h"

namespace corvelle::engine {
namespace {

// The output path when it names a directory (with or without its closing
// separator), else the directory part of it.
TRestoreDirectory Directory(TJobContext& ctx) {
  const std::string& outputPath = ctx.Job().OutputPath;
  std::string directory;
  if (platform::EndsWithSeparator(outputPath))
    directory = outputPath;
  else if (!outputPath.empty() && ctx.Fs().DirectoryExists(outputPath))
    directory = platform::WithTrailingSeparator(outputPath);
  else
    directory = platform::DirectoryPrefix(outputPath);
  return {directory, directory};
}

TRefusedNext Refused(TJobContext& ctx, const TRefusedVolume& volume) {
  return RefusedNextOf(
      ctx.AskUser(AskingFor("This is not the right volume in the sequence.\n\r Please "
                            "insert a new disk and click OK\n\rto continue or cancel to "
                            "exit.",
                            volume.path),
                  volume.skippable ? TAskKind::SkippableDisk : TAskKind::Confirmation));
}

// A read that failed part way would leave a hole in the file.
bool EndsShort(TJobContext& ctx, const TVolumeCopy& copy, const TVolumeRecord& record, bool) {
  if (copy.written >= record.DataLength()) return false;
  ctx.AskUser(kBadSectorsMessage, TAskKind::Error);
  ctx.SetResultCode(kResultRestoreFailed);
  return true;
}

}  // namespace

const TRestoreRules kMultiFileRestore{
    .method = TMethod::MultiFile,
    .directory = Directory,
    .missingFirst = false,
    .refused = Refused,
    .noRoomQuestion =
        "There isn't enough free space on the.\n\r destination drive. Please insert "
        "a new disk and click OK\n\rto continue or cancel to exit.",
    .endsShort = EndsShort,
    .nextQuestion = kMultiFileEndOfVolumeQuestion,
    .nextAskedAlways = true,
};

void RestoreMultiFile(TJobContext& ctx) { Restore(ctx, kMultiFileRestore); }

}  // namespace corvelle::engine
