#include "engine/split_plan.h"

#include <algorithm>

#include "engine/largest_file.h"

namespace corvelle::engine {
namespace {

// Sizes a volume of a stream against the destination's largest file as if
// the stream were larger than any volume.
constexpr std::int64_t kLargestStream = INT64_MAX;
// The record's room for a stream's name is planned for streams of up to 13
// digits (9 TiB); a larger one may have its name shortened at its end.
constexpr std::int64_t kLargestPlannedStream = 9999999999999;

// The data a full multi-file volume holds: the block that passes VS stays in it.
std::int64_t FullMultiFileData(const TSetPlan& plan) {
  return (plan.volumeSize < 0 ? 1 : plan.volumeSize / kBlockSize + 1) * kBlockSize;
}

// Answers the questions of a plan worked out before its job: confirmations
// OK, errors (the split would refuse) noted. Nothing reaches the screen.
class TQuietUser final : public TUserCalls, public TUiHandOver {
 public:
  void SetProgressMax(std::int64_t) override {}
  void StepProgressBy(std::int64_t) override {}
  TAnswer AskUser(const std::string&, TAskKind kind) override {
    return kind == TAskKind::Confirmation ? TAnswer::Ok : TAnswer::Cancel;
  }
  void RunAndWait(const std::function<void()>& call) override { call(); }
  void Post(std::function<void()> call) override { call(); }
  void StartTicking(std::chrono::milliseconds, std::function<void()>) override {}
  void StopTicking() override {}
};

}  // namespace

std::int64_t PlannedData(const TSetPlan& plan, std::int64_t position) {
  const std::int64_t left = std::max<std::int64_t>(plan.sourceSize - position, 0);
  if (plan.method == TMethod::SingleFile)
    return left <= plan.volumeSize - 1 ? left : (plan.volumeSize - 1) / kBlockSize * kBlockSize;
  return std::min(left, FullMultiFileData(plan));
}

std::vector<std::int64_t> PlannedDataLengths(const TSetPlan& plan, std::int64_t volumes) {
  std::vector<std::int64_t> lengths;
  for (std::int64_t at = 0; static_cast<std::int64_t>(lengths.size()) < volumes;
       at += lengths.back())
    lengths.push_back(PlannedData(plan, at));
  return lengths;
}

bool PlannedLast(const TSetPlan& plan, std::int64_t position) {
  const std::int64_t left = std::max<std::int64_t>(plan.sourceSize - position, 0);
  const std::int64_t data = PlannedData(plan, position);
  if (plan.method == TMethod::SingleFile) return data == left;
  // A multi-file volume that ends full is followed by one more, even a record alone.
  return data == left && left < FullMultiFileData(plan);
}

std::optional<std::string> PlannedRecord(const TSetPlan& plan, std::int64_t volume,
                                         std::int64_t position) {
  return ComposeVolumeRecord(plan.method, plan.name, plan.sourceSize, plan.age, volume, plan.count,
                             position);
}

std::size_t RecordNameBudget(TMethod method, std::int32_t age, std::int64_t sourceSize,
                             std::int64_t count) {
  return SourceNameBudget(method, DecimalDigits(count), DecimalDigits(sourceSize),
                          DecimalDigits(LargestVolumeNumber(sourceSize)), DecimalDigits(age));
}

std::optional<TSplitPlan> PlanSplit(TJobContext& ctx, std::optional<TSizePreset> preset,
                                    const TSplitRules& rules) {
  const TSplitJob& job = ctx.Job();
  const bool stream = job.FromStream;
  TSplitPlan plan;
  // A stream's size and count are known at its end; its age is the split's.
  const std::optional<TSplitSource> source =
      stream ? std::optional<TSplitSource>({0, job.StreamAge}) : PrepareSplitSource(ctx);
  if (!source) return std::nullopt;
  plan.source = *source;
  if (!CheckSizePreset(ctx, preset)) return std::nullopt;
  const std::optional<TVolumeSizing> sizing = rules.sizeVolumes(ctx, *preset);
  if (!sizing) return std::nullopt;
  plan.sizing = *sizing;
  if (!KeepVolumesWithinLargestFile(ctx, rules.method, stream ? kLargestStream : source->size,
                                    plan.sizing.volumeSize))
    return std::nullopt;
  plan.count = rules.recordCount(job, source->size, plan.sizing.volumeSize);
  // Disks that fill early add volumes, up to one a block. A stream's name is
  // fitted to the digits of the largest stream planned for, and at its end
  // to its own, as a split of a file of its size fits it.
  const std::size_t budget =
      stream
          ? RecordNameBudget(rules.method, source->age, kLargestPlannedStream,
                             rules.recordCount(job, kLargestPlannedStream, plan.sizing.volumeSize))
          : RecordNameBudget(rules.method, source->age, source->size, plan.count);
  std::optional<std::string> name = RecordableSourceName(ctx, budget);
  if (!name) return std::nullopt;
  plan.name = std::move(*name);
  return plan;
}

std::optional<TSetPlan> PlanSplitQuietly(platform::FileSystem& fs, const TSplitJob& job) {
  if (job.FromStream) return std::nullopt;
  TQuietUser quiet;
  TJobShared shared;
  TJobContext ctx(job, shared, quiet, quiet, fs);
  const TSplitRules& rules =
      MethodFor(job.MethodText) == TMethod::SingleFile ? kSingleFileSplit : kMultiFileSplit;
  const std::optional<TSplitPlan> plan = PlanSplit(ctx, SizePresetFor(job.SizeText), rules);
  if (!plan) return std::nullopt;
  return plan->Set(rules.method);
}

}  // namespace corvelle::engine
