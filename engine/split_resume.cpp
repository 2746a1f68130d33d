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

std::int64_t PlannedData(const TSetPlan& plan, std::int64_t position) {
  const std::int64_t left = std::max<std::int64_t>(plan.sourceSize - position, 0);
  if (plan.method == TMethod::SingleFile)
    return left <= plan.volumeSize - 1 ? left : (plan.volumeSize - 1) / kBlockSize * kBlockSize;
  const std::int64_t full =
      (plan.volumeSize < 0 ? 1 : plan.volumeSize / kBlockSize + 1) * kBlockSize;
  return std::min(left, full);
}

bool PlannedLast(const TSetPlan& plan, std::int64_t position) {
  const std::int64_t left = std::max<std::int64_t>(plan.sourceSize - position, 0);
  const std::int64_t data = PlannedData(plan, position);
  if (plan.method == TMethod::SingleFile) return data == left;
  // A multi-file volume that ends full is followed by one more, even a record alone.
  const std::int64_t full =
      (plan.volumeSize < 0 ? 1 : plan.volumeSize / kBlockSize + 1) * kBlockSize;
  return data == left && left < full;
}

std::optional<TResumePoint> FindResumePoint(TJobContext& ctx, const TSetPlan& plan,
                                            platform::File& source, TSplitChecksums& checksums) {
  platform::FileSystem& fs = ctx.Fs();
  const std::string& output = ctx.Job().OutputPath;
  TResumePoint point;
  for (;;) {
    const std::int64_t v = point.at.volume;
    const std::string path = VolumeFileName(output, v, plan.method);
    std::unique_ptr<platform::File> volume = fs.OpenRead(path);
    if (!volume) return point;
    const TRecordRead read = ReadVolumeRecord(*volume);
    const TParsedRecord parsed = ParseRecordFields(read.record);
    if (v == 1 && read.status == TRecordStatus::Ok && parsed) {
      if (const std::string change = SourceChange(parsed.fields, plan); !change.empty()) {
        ctx.AskUser("The set in the destination was cut from another version of " +
                        ctx.Job().InputPath + ": " + change +
                        ".\n\rIt cannot be continued; split it anew.\n\rSplit canceled.",
                    TAskKind::Error);
        ctx.SetResultCode(kResultSplitFailed);
        return std::nullopt;
      }
    }
    const std::int64_t data = PlannedData(plan, point.at.position);
    const std::optional<std::string> record =
        ComposeVolumeRecord(plan.method, plan.name, plan.sourceSize, plan.age, v, plan.count);
    // Whole: this split's record, and the source's bytes before it.
    if (read.status != TRecordStatus::Ok || !record || read.record.text != *record ||
        read.record.DataLength() != data)
      return point;
    const auto kept = RangeSum(ctx, *volume, 0, data);
    if (!kept || kept != RangeSum(ctx, source, point.at.position, data)) return point;
    volume.reset();
    checksums.VolumeKept(path, fs.OpenRead(path));
    ctx.SetVolumesClosed(v);
    ctx.AddKept(data);
    ctx.StepProgress((data + kBlockSize - 1) / kBlockSize);
    const bool last = PlannedLast(plan, point.at.position);
    point.at.position += data;
    ++point.at.volume;
    if (last) {
      point.complete = true;
      return point;
    }
  }
}

TResumePoint ResumeAt(TJobContext& ctx, const TSetPlan& plan, std::int64_t volume,
                      platform::File& source, TSplitChecksums& checksums) {
  TResumePoint point;
  while (point.at.volume < volume) {
    const std::int64_t data = PlannedData(plan, point.at.position);
    const std::optional<std::string> record = ComposeVolumeRecord(
        plan.method, plan.name, plan.sourceSize, plan.age, point.at.volume, plan.count);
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
  for (std::int64_t at = 0; !PlannedLast(plan, at); ++planned) at += PlannedData(plan, at);
  for (std::int64_t v = volume; v <= planned; ++v) {
    const std::string path = VolumeFileName(ctx.Job().OutputPath, v, plan.method);
    std::unique_ptr<platform::File> file = fs.OpenRead(path);
    if (!file) continue;
    const auto identity = file->Identity();
    const TRecordRead read = ReadVolumeRecord(*file);
    const TParsedRecord parsed = ParseRecordFields(read.record);
    const bool ours =
        read.status != TRecordStatus::Ok || !parsed || SourceChange(parsed.fields, plan).empty();
    file.reset();
    // Another set's volume stays, for secure mode to refuse.
    if (ours) platform::RemoveIfSame(fs, path, identity);
  }
}

}  // namespace corvelle::engine
