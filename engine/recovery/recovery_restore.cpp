#include "engine/recovery/recovery_restore.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "engine/recovery/recovery_rebuild.h"
#include "engine/recovery/recovery_scan.h"
#include "engine/recovery/recovery_split.h"
#include "platform/paths.h"

namespace corvelle::engine {

TRestoreRebuild::~TRestoreRebuild() {
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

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
  std::error_code error;
  const std::string base =
      job.ToStream ? std::filesystem::temp_directory_path(error).string() : job.DestDirectory;
  if (!job.ToStream && !fs.DirectoryExists(base)) std::filesystem::create_directories(base, error);
  std::string pattern = platform::WithTrailingSeparator(base) + ".corvelle-rebuilt-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    ctx_.SetFailure(job.DestDirectory, errno);
    ctx_.SetResultCode(kResultRestoreFailed);
    return false;
  }
  folder_ = pattern;
  std::vector<TRebuildTarget> targets;
  std::vector<std::string> names;
  for (std::size_t v = 0; v < scan->data.size(); ++v) {
    if (scan->data[v].state == TShardState::Good) continue;
    const std::string name = platform::FileNamePart(scan->data[v].path);
    const std::string path = folder_ + "/" + name;
    targets.push_back({false, static_cast<std::int64_t>(v + 1), path});
    set.replaced[static_cast<std::int64_t>(v + 1)] = path;
    names.push_back(name);
  }
  const TRebuildResult rebuilt = RebuildVolumes(fs, *scan, targets, PassControlFor(ctx_));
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
