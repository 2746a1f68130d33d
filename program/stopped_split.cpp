/*
 * Works out from the volumes already in the destination whether a split can be continued; a fault
 * while looking counts as nothing to continue.
 */
#include "program/stopped_split.h"

#include <exception>

#include "engine/split_plan.h"
#include "engine/split_resume.h"
#include "program/output_name.h"

namespace corvelle::program {

bool ResumableInPlace(platform::FileSystem& fs, const std::string& outputPath) {
  return !fs.IsRemovable(OutputDirectoryOf(outputPath));
}

std::optional<std::int64_t> StoppedSplitAt(platform::FileSystem& fs, const engine::TSplitJob& job) {
  if (job.Operation != engine::kSplitRequested || job.FromStream ||
      !ResumableInPlace(fs, job.OutputPath))
    return std::nullopt;
  try {
    const std::optional<engine::TSetPlan> plan = engine::PlanSplitQuietly(fs, job);
    if (!plan) return std::nullopt;
    const engine::TResumePoint point = engine::RecordedResumePoint(fs, job.OutputPath, *plan);
    // A resume point at volume 1 leaves no earlier volume to keep; at volume 4, volumes 1 to 3
    // stay and 4 is returned.
    if (point.complete || point.at.volume == 1) return std::nullopt;
    return point.at.volume;
  } catch (const std::exception&) {
    // A fault on the way is the job's to meet and tell.
    return std::nullopt;
  }
}

}  // namespace corvelle::program
