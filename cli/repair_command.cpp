#include "cli/repair_command.h"

#include <iostream>
#include <optional>

#include "cli/error_line.h"
#include "cli/exit_status.h"
#include "cli/json_text.h"
#include "engine/recovery/recovery_rebuild.h"
#include "engine/recovery/recovery_scan.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "program/output_name.h"

namespace corvelle::cli {
namespace {

using engine::TShardState;
using engine::TShardStatus;

std::string TemporaryFor(const std::string& path) {
  return platform::DirectoryPrefix(path) + "." + platform::FileNamePart(path) + ".corvelle-part";
}

int CannotRepair(const std::string& text) {
  WriteError("cannot repair the set: " + text + "; nothing was changed");
  return kExitFailed;
}

}  // namespace

int RunRepairCommand(const TRepairOptions& options) {
  if (options.volume.empty()) throw EUsage("VOLUME is missing");
  const std::string path = program::AbsolutePath(options.volume);
  platform::FileSystem& fs = platform::SystemFileSystem();
  if (fs.DirectoryExists(path)) throw EBadInput(path + " is a directory, not a volume");
  engine::TScanOptions scanOptions;
  scanOptions.control.threads = engine::PassThreadsFor(fs);
  const std::optional<engine::TRecoveryScan> scan = engine::ScanRecovery(fs, path, scanOptions);
  if (!scan) {
    if (!fs.FileExists(path)) throw EBadInput("no file " + path);
    return CannotRepair(platform::FileNamePart(path) + ": no recovery volume of its set was found");
  }

  // What to rebuild, and what must not be touched.
  struct TWork {
    engine::TRebuildTarget target;
    std::string finalPath;
    std::optional<platform::FileIdentity> replaces;  // the damaged file, when one is there
  };
  std::vector<TWork> work;
  const auto consider = [&](const TShardStatus& status, bool recovery, std::int64_t number) {
    if (status.state == TShardState::Good) return true;
    if (status.state == TShardState::Foreign) return false;
    work.push_back(
        {{recovery, number, TemporaryFor(status.path)},
         status.path,
         status.state == TShardState::Damaged ? fs.EntryIdentity(status.path) : std::nullopt});
    return true;
  };
  for (std::size_t v = 0; v < scan->data.size(); ++v)
    if (!consider(scan->data[v], false, static_cast<std::int64_t>(v + 1)))
      return CannotRepair(platform::FileNamePart(scan->data[v].path) + ": " + scan->data[v].reason +
                          ", not replaced");
  for (std::size_t j = 0; j < scan->recovery.size(); ++j)
    if (!consider(scan->recovery[j], true, static_cast<std::int64_t>(j + 1)))
      return CannotRepair(
          platform::FileNamePart(scan->recovery[j].path) + ": " +
          (scan->recovery[j].reason.empty() ? "not a recovery volume" : scan->recovery[j].reason) +
          ", not replaced");
  for (const std::string& note : scan->ignored)
    if (!options.quiet) WriteError(note);
  if (work.empty()) {
    if (!options.quiet) std::cout << "The set is whole: nothing to repair.\n";
    return kExitCompleted;
  }
  if (!scan->Rebuildable())
    return CannotRepair(engine::RecoveryCountText(*scan) + ": too few to rebuild the set");

  std::vector<engine::TRebuildTarget> targets;
  for (const TWork& w : work) targets.push_back(w.target);
  const engine::TRebuildResult rebuilt =
      engine::RebuildVolumes(fs, *scan, targets, scanOptions.control);
  if (!rebuilt.ok) return CannotRepair(rebuilt.failure);

  // Only a file that is still the one found damaged is replaced; a missing
  // volume takes a name that nothing has.
  const auto dropAll = [&] {
    for (const TWork& w : work) fs.Remove(w.target.path);
  };
  for (const TWork& w : work) {
    const auto now = fs.EntryIdentity(w.finalPath);
    if (now != w.replaces) {
      dropAll();
      return CannotRepair(platform::FileNamePart(w.finalPath) + ": changed while it was repaired");
    }
  }
  for (std::size_t i = 0; i < work.size(); ++i) {
    const TWork& w = work[i];
    const int error = fs.MoveIntoPlace(
        w.target.path, w.finalPath,
        w.replaces ? platform::CreateMode::Replace : platform::CreateMode::Exclusive);
    if (error != 0) {
      for (std::size_t rest = i; rest < work.size(); ++rest) fs.Remove(work[rest].target.path);
      WriteError(Quoted(w.finalPath) + ": " + platform::SystemErrorText(error));
      return kExitFailed;
    }
    if (!options.quiet)
      std::cout << "Rebuilt " << TerminalText(platform::FileNamePart(w.finalPath)) << ".\n";
  }
  if (!options.quiet) std::cout << "The set is whole.\n";
  return kExitCompleted;
}

}  // namespace corvelle::cli
