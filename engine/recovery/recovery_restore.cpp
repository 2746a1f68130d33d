#include "engine/recovery/recovery_restore.h"

#include <filesystem>
#include <system_error>

#include "engine/recovery/recovery_rebuild.h"
#include "engine/recovery/recovery_scan.h"
#include "engine/recovery/recovery_split.h"
#include "platform/paths.h"

namespace corvelle::engine {

bool TRestoreRebuild::Prepare() {
  platform::FileSystem& fs = ctx_.Fs();
  const TSplitJob& job = ctx_.Job();
  // Removable media are read disk by disk; the scan needs every volume at once.
  if (&fs != &platform::SystemFileSystem() || fs.IsRemovable(job.InputPath)) return true;
  const std::optional<TRecoveryScan> scan =
      ScanRecovery(fs, job.InputPath, {.hash = true, .control = PassControlFor(ctx_)});
  ctx_.StopPoint();
  if (!scan) return true;
  TVolumeSetName set = scan->set;
  if (scan->Whole()) {
    ctx_.SetLocatedSet(set);
    return true;
  }
  if (!scan->Rebuildable()) {
    ctx_.SetRecoveryReport({}, RecoveryCountText(*scan) + ": too few to rebuild the set.");
    return true;
  }

  // Beside the restored file, or in the temporary directory for a restore
  // to standard output. A destination that the restore would make is made.
  const std::string base = job.ToStream ? ScratchBase() : job.DestDirectory;
  std::error_code error;
  if (!job.ToStream && !fs.DirectoryExists(base)) std::filesystem::create_directories(base, error);
  if (!folder_.Make(base, "rebuilt")) {
    ctx_.SetFailure(job.DestDirectory, errno);
    ctx_.SetResultCode(kResultRestoreFailed);
    return false;
  }
  std::vector<TRebuildTarget> targets;
  std::vector<std::string> names;
  for (std::size_t v = 0; v < scan->data.size(); ++v) {
    if (scan->data[v].state == TShardState::Good) continue;
    const std::string name = platform::FileNamePart(scan->data[v].path);
    const std::string path = folder_.PathOf(name);
    targets.push_back({false, static_cast<std::int64_t>(v + 1), path});
    set.replaced[static_cast<std::int64_t>(v + 1)] = path;
    names.push_back(name);
  }
  // The bar for the rebuild; the restore sets its own once it starts.
  ctx_.SetProgressMax(scan->record.shardLength * scan->record.layout.dataVolumes / kBlockSize);
  const TRebuildResult rebuilt = RebuildVolumes(fs, *scan, targets, PassControlWithProgress(ctx_));
  ctx_.StopPoint();
  if (!rebuilt.ok) {
    ctx_.SetFailure(rebuilt.failure);
    ctx_.SetResultCode(kResultRestoreFailed);
    return false;
  }
  ctx_.SetRecoveryReport(names, {});
  ctx_.SetLocatedSet(std::move(set));
  return true;
}

}  // namespace corvelle::engine
