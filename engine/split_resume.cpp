/*
 * Finds the volume a stopped split goes on from, and removes what the stopped run left after it.
 * One walk serves two callers: it steps through the planned volumes, compares each file's record
 * and data length with the plan, and lets a callback turn the volume down. For volumes on earlier
 * disks no file is opened; the cursor is worked out from the plan and the sums come from the
 * source. Each volume's position is the sum of the planned lengths before it, so one volume of
 * another length ends the walk. Clearing needs the resume point first, or kept volumes would go
 * too.
 */
#include "engine/split_resume.h"

#include <algorithm>
#include <vector>

#include "engine/checksum.h"
#include "engine/split_checksums.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace corvelle::engine {
namespace {

// The checksum of `count` bytes of `file` from `offset`; nullopt when they
// cannot all be read.
std::optional<std::string> RangeSum(TJobContext& ctx, platform::File& file, std::int64_t offset,
                                    std::int64_t count) {
  THasher hasher(TChecksumKind::Xxh128);
  std::vector<char> buffer(1 << 20);
  // Pieces of at most 1 MiB keep memory use flat and let a stop request in between reads. A count
  // of 0 reads nothing and gives the digest of no data.
  for (std::int64_t done = 0; done < count;) {
    ctx.StopPoint();
    const std::int64_t want = std::min<std::int64_t>(count - done, buffer.size());
    if (file.ReadAt(buffer.data(), want, offset + done) != want) return std::nullopt;
    hasher.Update(buffer.data(), static_cast<std::size_t>(want));
    done += want;
  }
  return hasher.HexDigest();
}

std::string AgeText(std::int64_t age) {
  // The age is a packed DOS date and time; one that does not convert still gets words, so the
  // message stays whole.
  const auto moment = platform::FromDosDateTime(static_cast<std::int32_t>(age));
  if (!moment) return "an unknown time";
  char text[32];
  std::tm local{};
  localtime_r(&*moment, &local);
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// What differs between the set's volume 1 and the source now; "" when nothing.
std::string SourceChange(const TRecordFields& set, const TSetPlan& plan) {
  // Only the first difference is told, in the order name, size, age.
  if (set.sourceName != plan.name)
    return "its name changed: the set names \"" + set.sourceName + "\", the source \"" + plan.name +
           "\"";
  if (set.sourceSize != plan.sourceSize)
    return "its size changed from " + std::to_string(set.sourceSize) + " to " +
           std::to_string(plan.sourceSize) + " bytes";
  if (set.age != plan.age)
    return "it was written again: the set was cut from its version of " + AgeText(set.age) +
           ", the source is of " + AgeText(plan.age);
  return "";
}

}  // namespace

namespace {

// A volume the walk reached whose record and data length are this split's.
struct TPlannedVolume {
  std::int64_t number;
  std::int64_t position;  // where its data begin in the source
  std::int64_t data;
  std::string path;
  // Owned by the walk and open only during the callback.
  platform::File& file;
};

// Walks the destination's volumes from volume 1 while each holds the record
// and data length the plan gives it and `keep` keeps it.
template <typename Keep>
TResumePoint WalkPlannedVolumes(platform::FileSystem& fs, const std::string& outputPath,
                                const TSetPlan& plan, Keep keep) {
  TResumePoint point;
  for (;;) {
    const std::int64_t v = point.at.volume;
    const std::string path = VolumeFileName(outputPath, v, plan.method);
    std::unique_ptr<platform::File> volume = fs.OpenRead(path);
    if (!volume) return point;
    const TRecordRead read = ReadVolumeRecord(*volume);
    const std::int64_t data = PlannedData(plan, point.at.position);
    const std::optional<std::string> record = PlannedRecord(plan, v, point.at.position);
    // A volume cut short, for instance by a disk that filled early, fails here even if its record
    // reads well.
    if (read.status != TRecordStatus::Ok || !record || read.record.text != *record ||
        read.record.DataLength() != data)
      return point;
    // The cursor has not moved yet, so a volume turned down is the one the split writes next.
    if (!keep(TPlannedVolume{v, point.at.position, data, path, *volume})) return point;
    // Asked before the position moves on, since the plan judges a volume by where its data begin.
    const bool last = PlannedLast(plan, point.at.position);
    point.at.position += data;
    ++point.at.volume;
    if (last) {
      point.complete = true;
      return point;
    }
  }
}

}  // namespace

std::optional<TResumePoint> FindResumePoint(TJobContext& ctx, const TSetPlan& plan,
                                            platform::File& source, TSplitChecksums& checksums) {
  platform::FileSystem& fs = ctx.Fs();
  const std::string& output = ctx.Job().OutputPath;
  // A volume 1 of another version of the source is no set to go on with.
  if (std::unique_ptr<platform::File> first = fs.OpenRead(VolumeFileName(output, 1, plan.method))) {
    const TRecordRead read = ReadVolumeRecord(*first);
    const TParsedRecord parsed = ParseRecordFields(read.record);
    // Without a readable record in volume 1 nothing is refused; the walk then stops there and the
    // split starts from the beginning.
    if (read.status == TRecordStatus::Ok && parsed) {
      if (const std::string change = SourceChange(parsed.fields, plan); !change.empty()) {
        ctx.AskUser("The set in the destination was cut from another version of " +
                        ctx.Job().InputPath + ": " + change +
                        ".\n\rIt cannot be continued; split it anew.\n\rSplit canceled.",
                    TAskKind::Error);
        ctx.SetResultCode(kResultSplitFailed);
        return std::nullopt;
      }
    }
  }
  // Whole: this split's record, and the source's bytes before it.
  return WalkPlannedVolumes(fs, output, plan, [&](const TPlannedVolume& volume) {
    const auto kept = RangeSum(ctx, volume.file, 0, volume.data);
    // A source that cannot be read gives no sum, which differs from the volume's, so the volume is
    // not kept.
    if (!kept || kept != RangeSum(ctx, source, volume.position, volume.data)) return false;
    // Opened a second time because the checksums take ownership of their file, while the walk
    // closes its own.
    checksums.VolumeKept(volume.path, fs.OpenRead(volume.path));
    ctx.SetVolumesClosed(volume.number);
    ctx.AddKept(volume.data);
    // Rounded up: a volume of one block and one byte counts two steps.
    ctx.StepProgress((volume.data + kBlockSize - 1) / kBlockSize);
    return true;
  });
}

TResumePoint RecordedResumePoint(platform::FileSystem& fs, const std::string& outputPath,
                                 const TSetPlan& plan) {
  return WalkPlannedVolumes(fs, outputPath, plan, [](const TPlannedVolume&) { return true; });
}

TResumePoint ResumeAt(TJobContext& ctx, const TSetPlan& plan, std::int64_t volume,
                      platform::File& source, TSplitChecksums& checksums) {
  TResumePoint point;
  // For volume 1 the loop does not run and the point stays at the start; a number past the plan's
  // end stops at the last volume, marked complete.
  while (point.at.volume < volume) {
    const std::int64_t data = PlannedData(plan, point.at.position);
    const std::optional<std::string> record =
        PlannedRecord(plan, point.at.volume, point.at.position);
    checksums.VolumeFromSource(VolumeFileName(ctx.Job().OutputPath, point.at.volume, plan.method),
                               source, point.at.position, data, record.value_or(""));
    ctx.SetVolumesClosed(point.at.volume);
    ctx.StepProgress((data + kBlockSize - 1) / kBlockSize);
    const bool last = PlannedLast(plan, point.at.position);
    point.at.position += data;
    ++point.at.volume;
    if (last) {
      point.complete = true;
      break;
    }
  }
  return point;
}

void ClearStaleVolumes(TJobContext& ctx, const TSetPlan& plan, std::int64_t volume) {
  platform::FileSystem& fs = ctx.Fs();
  // Every name the set will take, past gaps a stopped run may have left.
  std::int64_t planned = 1;
  // With a multi-file volume size of two blocks a full volume holds three. A source of six blocks
  // gives volumes at 0, 3 and 6 blocks, the last a record alone, so planned ends at 3.
  for (std::int64_t at = 0; !PlannedLast(plan, at); ++planned) at += PlannedData(plan, at);
  for (std::int64_t v = volume; v <= planned; ++v) {
    const std::string path = VolumeFileName(ctx.Job().OutputPath, v, plan.method);
    std::unique_ptr<platform::File> file = fs.OpenRead(path);
    if (!file) continue;
    // Taken from the open file that is judged below, so the removal can tell whether the path
    // still leads to it.
    const auto identity = file->Identity();
    const TRecordRead read = ReadVolumeRecord(*file);
    const TParsedRecord parsed = ParseRecordFields(read.record);
    // Only name, size and age are compared, so volumes of the same source cut to another size
    // count as this set's too.
    const bool ours =
        read.status != TRecordStatus::Ok || !parsed || SourceChange(parsed.fields, plan).empty();
    file.reset();
    // Another set's volume stays, for secure mode to refuse.
    if (ours) platform::RemoveIfSame(fs, path, identity);
  }
}

}  // namespace corvelle::engine
