#include <algorithm>
#include <cerrno>
#include <optional>
#include <variant>

#include "engine/errors.h"
#include "engine/recovery/recovery_skipped.h"
#include "engine/restore_checksums.h"
#include "engine/restore_rules.h"
#include "engine/volume_loops.h"
#include "engine/volume_set.h"

namespace corvelle::engine {
namespace {

struct TWantedVolume {
  TVolumeRecord record;
  TRecordFields fields;
  TPlace place;  // where its data go in the file
};

// The set's volume `index`, which cannot stand where a skipped volume before
// it was guessed to end.
struct TMisplaced {};

// The volume's record when the volume can stand at `index` of the set that
// the first volume read began (see BelongsAt), with its data at the place
// `skipped` gives them; else why it cannot.
std::variant<TWantedVolume, TRefusal, TMisplaced> ReadWantedVolume(
    platform::File& volume, std::int64_t index, const std::optional<TRecordFields>& first,
    const TSkippedVolumes& skipped, std::int64_t restored) {
  TRecordRead read = ReadVolumeRecord(volume);
  if (read.status == TRecordStatus::ReadFailed) return TRefusal::Unreadable;
  if (read.status != TRecordStatus::Ok) return TRefusal::NotRecord;
  TParsedRecord parsed = ParseRecordFields(read.record);
  if (!parsed) return TRefusal::NotRecord;
  const std::int64_t dataLength = read.record.DataLength();
  const TPlace place = skipped.PlaceOf(restored, dataLength, parsed.fields.dataOffset);
  if (!BelongsAt(parsed.fields, dataLength, index, first, place.position)) {
    // Its place aside, the volume is the set's.
    if (place.guessed && BelongsAt(parsed.fields, 0, index, first, 0)) return TMisplaced{};
    return TRefusal::Foreign;
  }
  return TWantedVolume{std::move(read.record), std::move(parsed.fields), place};
}

}  // namespace

void Restore(TJobContext& ctx, const TRestoreRules& rules) {
  const TSplitJob& job = ctx.Job();
  platform::FileSystem& fs = ctx.Fs();
  std::string reading = job.InputPath;  // the volume a failure names
  try {
    const TVolumeSetName set =
        ctx.LocatedSet() ? *ctx.LocatedSet() : LocateVolumeSet(fs, job.InputPath);
    const TRestoreDirectory directory = rules.directory(ctx);
    TRestoreOutput output(ctx);
    if (!output.CheckDirectory(directory.tested)) return;
    TRestoreChecksums checksums(ctx, set, rules.method, directory.prefix);
    TSkippedVolumes skipped(ctx, set);

    std::int64_t index = 1;
    std::int64_t restored = 0;           // where the data read so far end in the file
    std::optional<TRecordFields> first;  // the first record read, which the others must match
    // Once the file has every volume's data, or room left for it.
    const auto complete = [&](std::int64_t last) {
      if (!checksums.AfterLastVolume(last)) return;
      if (skipped.Any() && !skipped.Rebuild(output, *first)) return;
      if (!output.Close()) return;
      ctx.SetJobState(kJobComplete);
    };
    // A volume refused at its place: true to read the number again, false
    // when the restore ends here. A skipped one is gone without.
    const auto refuse = [&](TRefusedVolume volume) {
      volume.skippable = skipped.Allowed();
      const TRefusedNext next = rules.refused(ctx, volume);
      if (next != TRefusedNext::Skip) return next == TRefusedNext::Again;
      skipped.Skip(index);
      if (first && skipped.ReachEnd(restored, first->sourceSize)) {
        complete(index);
        return false;
      }
      ++index;
      return true;
    };
    for (;;) {
      const std::string path = set.PathOf(index);
      if (rules.missingFirst && !fs.FileExists(path)) {
        if (refuse({TRefusal::Missing, path, index})) continue;
        return;
      }
      reading = path;
      if (!checksums.BeforeVolume(index)) return;
      std::unique_ptr<platform::File> volume = fs.OpenRead(path);
      if (!volume) {
        if (refuse({TRefusal::Unreadable, path, index, errno})) continue;
        return;
      }
      if (!output.CheckNotOutput(*volume, path)) return;
      // Where the list allows, damage is found before anything of the volume moves.
      if (!checksums.CheckFirst(*volume, path, index)) return;
      auto wanted = ReadWantedVolume(*volume, index, first, skipped, restored);
      if (std::holds_alternative<TMisplaced>(wanted)) {
        skipped.TellMisplaced();
        return;
      }
      if (const TRefusal* why = std::get_if<TRefusal>(&wanted)) {
        // The list is found beside the volumes of a set in one folder, or with
        // the last disk, where a wrong disk is past: a refused volume whose
        // bytes the list does not know is damaged, not merely misplaced.
        if (checksums.ExplainRefused(path)) return;
        // OK reads the same volume again, from the disk now in the drive.
        volume.reset();
        if (refuse({*why, path, index})) continue;
        return;
      }
      const TVolumeRecord& record = std::get<TWantedVolume>(wanted).record;
      skipped.Placed(index, std::get<TWantedVolume>(wanted).place, record.DataLength());

      if (!first) {
        first = std::get<TWantedVolume>(wanted).fields;
        // Shared data take no room: only what will be allocated is asked for,
        // and none is set aside for the rest.
        // Standard output takes no room of a drive.
        const bool shared = !job.ToStream && ctx.Copier().Shares(fs, *volume, directory.prefix);
        const std::int64_t room = RoomToAllocate(first->sourceSize, record.DataLength(), shared);
        if (!job.ToStream && fs.DriveFreeBytes(directory.tested) < room &&
            ctx.AskUser(rules.noRoomQuestion, TAskKind::Confirmation) == TAnswer::Cancel)
          return;
        ctx.SetProgressMax(std::max<std::int64_t>(first->sourceSize / kBlockSize, 1));
        if (!output.Create(directory.prefix + first->sourceName, set, job.InputPath,
                           shared ? 0 : first->sourceSize))
          return;
        output.SetRecordedAge(static_cast<std::int32_t>(first->age));
      }

      // Every byte before the record is data.
      restored = std::get<TWantedVolume>(wanted).place.position;
      output.SkipTo(restored);
      const TVolumeCopy copy =
          ctx.Loops().copy(ctx, *volume, record.DataLength(), output, checksums.Hasher());
      if (!copy.outputOk) return;
      restored += copy.written;
      ctx.AddKept(copy.written);
      volume.reset();
      const bool incomplete = restored < first->sourceSize;
      if (rules.endsShort(ctx, copy, record, incomplete)) return;
      if (!checksums.AfterVolume(path)) return;

      if (!incomplete) return complete(index);
      ctx.SetJobState(kRestoreContinuing);
      ++index;
      if ((rules.nextAskedAlways || !fs.FileExists(set.PathOf(index))) &&
          ctx.AskUser(AskingFor(rules.nextQuestion, set.PathOf(index)), TAskKind::Confirmation) ==
              TAnswer::Cancel)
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
