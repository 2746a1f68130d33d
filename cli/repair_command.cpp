/*
 * Rebuilds the missing and damaged volumes of a set from the others and its recovery volumes, so
 * that the set ends up either whole or as it was. A scan grades each volume, the ones to rebuild
 * are collected in a work list, and the rebuild writes them under temporary names beside their
 * final ones. Only then are names changed: damaged files step aside, rebuilt ones move in, and the
 * damaged ones are deleted last. The steps share the work list's indices, which undoing a failed
 * rename relies on.
 */
#include "cli/repair_command.h"

#include <unistd.h>

#include <iostream>
#include <mutex>
#include <optional>

#include "cli/error_line.h"
#include "cli/exit_status.h"
#include "cli/json_text.h"
#include "cli/terminal_user.h"
#include "engine/recovery/recovery_rebuild.h"
#include "engine/recovery/recovery_scan.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "program/output_name.h"

namespace corvelle::cli {
namespace {

using engine::TShardState;
using engine::TShardStatus;

// In the directory of the final name, so that moving the file into place is a rename within one
// directory. "/d/a.vol" gives "/d/.a.vol.corvelle-part".
std::string TemporaryFor(const std::string& path) {
  return platform::DirectoryPrefix(path) + "." + platform::FileNamePart(path) + ".corvelle-part";
}

// Where a damaged volume waits while its rebuilt self takes its name.
std::string AsideFor(const std::string& path) {
  return platform::DirectoryPrefix(path) + "." + platform::FileNamePart(path) + ".corvelle-damaged";
}

// The message promises that nothing was changed, so call this only before the first rename or
// after the renames have been undone.
int CannotRepair(const std::string& text) {
  WriteError("cannot repair the set: " + text + "; nothing was changed");
  return kExitFailed;
}

}  // namespace

// Bad arguments and a missing or wrong VOLUME leave as exceptions, which main reports; a set that
// cannot be repaired is reported here and returns kExitFailed.
int RunRepairCommand(const TRepairOptions& options) {
  if (options.volume.empty()) throw EUsage("VOLUME is missing");
  const std::string path = program::AbsolutePath(options.volume);
  platform::FileSystem& fs = platform::SystemFileSystem();
  if (fs.DirectoryExists(path)) throw EBadInput(path + " is a directory, not a volume");
  engine::TScanOptions scanOptions;
  scanOptions.control.threads = engine::PassThreadsFor(fs);
  const std::optional<engine::TRecoveryScan> scan = engine::ScanRecovery(fs, path, scanOptions);
  if (!scan) {
    // Asked only after the scan found nothing, so a named volume that is itself missing does not
    // stop a repair as long as the scan succeeds.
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
  // False means that the whole repair must stop: a foreign file holds the volume's name and is not
  // to be replaced. A good volume adds no work. The identity is noted now, before the long
  // rebuild, to be compared before the renames.
  const auto consider = [&](const TShardStatus& status, bool recovery, std::int64_t number) {
    if (status.state == TShardState::Good) return true;
    if (status.state == TShardState::Foreign) return false;
    work.push_back(
        {{recovery, number, TemporaryFor(status.path)},
         status.path,
         status.state == TShardState::Damaged ? fs.EntryIdentity(status.path) : std::nullopt});
    return true;
  };
  // Volumes count from 1, the scan's lists from 0.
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
  // Asked only when there is work, so a whole set is never refused for its count of recovery
  // volumes.
  if (!scan->Rebuildable())
    return CannotRepair(engine::RecoveryCountText(*scan) + ": too few to rebuild the set");

  std::vector<engine::TRebuildTarget> targets;
  for (const TWork& w : work) targets.push_back(w.target);
  // The rebuild reads a shard of every volume of the set: a progress line
  // while it does, on a terminal.
  TTerminalUser progress(std::cin, std::cerr,
                         {.interactive = false,
                          .progress = !options.quiet && isatty(STDERR_FILENO) == 1,
                          .yes = false});
  progress.SetProgressMax(scan->record.shardLength * scan->record.layout.dataVolumes /
                          engine::kBlockSize);
  std::mutex drawing;
  std::int64_t bytes = 0;
  engine::TPassControl control = scanOptions.control;
  control.progress = [&](std::int64_t count) {
    // The rebuild may report from several threads; the lock covers both the running total and the
    // drawing.
    const std::lock_guard lock(drawing);
    // Steps by the difference of whole blocks in the running total, so that parts of a block are
    // not lost. With blocks of 8192 bytes, three reports of 5000 step by 0, 1 and 0, which matches
    // 15000 / 8192 = 1.
    progress.StepProgressBy((bytes + count) / engine::kBlockSize - bytes / engine::kBlockSize);
    bytes += count;
  };
  const engine::TRebuildResult rebuilt = engine::RebuildVolumes(fs, *scan, targets, control);
  // Progress and errors share standard error, so the progress line ends before a failure is
  // written.
  progress.EndProgress();
  if (!rebuilt.ok) return CannotRepair(rebuilt.failure);

  // Only a file that is still the one found damaged is replaced; a missing
  // volume takes a name that nothing has.
  const auto dropAll = [&] {
    for (const TWork& w : work) fs.Remove(w.target.path);
  };
  // Every volume is checked before the first rename, so that a change found here needs only the
  // temporary files removed.
  for (const TWork& w : work) {
    const auto now = fs.EntryIdentity(w.finalPath);
    // For a missing volume both sides must be empty: a file that has appeared under its name
    // meanwhile stops the repair.
    if (now != w.replaces) {
      dropAll();
      return CannotRepair(platform::FileNamePart(w.finalPath) + ": changed while it was repaired");
    }
  }
  // Damaged files step aside first and every rebuilt volume then takes a
  // name that nothing has, so that a rename failing on the way is undone by
  // renames back: the set is as it was.
  std::vector<std::string> aside(work.size());
  // Both lists run parallel to `work`. An empty `aside` entry means that the file was not moved.
  std::vector<bool> placed(work.size(), false);
  const auto undo = [&](const std::string& failure) {
    for (std::size_t i = 0; i < work.size(); ++i) {
      // The rebuilt file goes first, since the exclusive move back needs the name free. If the
      // second of two damaged volumes cannot be placed, the first loses its rebuilt file, both get
      // their old files back, and the second's temporary file is dropped.
      if (placed[i]) fs.Remove(work[i].finalPath);
      if (!aside[i].empty())
        fs.MoveIntoPlace(aside[i], work[i].finalPath, platform::CreateMode::Exclusive);
    }
    dropAll();
    return CannotRepair(failure);
  };
  for (std::size_t i = 0; i < work.size(); ++i) {
    if (!work[i].replaces) continue;
    const std::string to = AsideFor(work[i].finalPath);
    if (const int error = fs.MoveIntoPlace(work[i].finalPath, to, platform::CreateMode::Exclusive))
      return undo(Quoted(work[i].finalPath) + ": " + platform::SystemErrorText(error));
    // Noted only after the move succeeded; otherwise undo would move back a file that never left.
    aside[i] = to;
  }
  for (std::size_t i = 0; i < work.size(); ++i) {
    if (const int error = fs.MoveIntoPlace(work[i].target.path, work[i].finalPath,
                                           platform::CreateMode::Exclusive))
      return undo(Quoted(work[i].finalPath) + ": " + platform::SystemErrorText(error));
    placed[i] = true;
  }
  // Every rebuilt volume has its name now, and deleting the damaged files ends the chance to undo.
  // This must not move into the loop above, where a later rename can still fail.
  for (std::size_t i = 0; i < work.size(); ++i) {
    if (!aside[i].empty()) fs.Remove(aside[i]);
    if (!options.quiet)
      std::cout << "Rebuilt " << TerminalText(platform::FileNamePart(work[i].finalPath)) << ".\n";
  }
  if (!options.quiet) std::cout << "The set is whole.\n";
  return kExitCompleted;
}

}  // namespace corvelle::cli
