#include "engine/job_context.h"

#include "engine/volume_loops.h"

namespace corvelle::engine {

TJobEnd JobEndOf(std::int32_t jobState, std::int32_t resultCode, bool stopped, bool errorShown) {
  // A result code is a failure, told by the job itself or still to tell.
  if (resultCode != kResultNone) return errorShown ? TJobEnd::FailedShown : TJobEnd::Failed;
  if (stopped) return TJobEnd::Stopped;
  if (jobState == kJobComplete) return TJobEnd::Finished;
  // It ended early: on an error it showed, or on a Cancel to its question.
  return errorShown ? TJobEnd::FailedShown : TJobEnd::Stopped;
}

TJobContext::TJobContext(TSplitJob job, TJobShared& shared, TUserCalls& user, TUiHandOver& handOver,
                         platform::FileSystem& fs, const TVolumeLoops* loops)
    : job_(std::move(job)),
      shared_(shared),
      user_(user),
      handOver_(handOver),
      fs_(fs),
      loops_(loops) {
  static const TVolumeLoops kRuns;
  if (!loops_) loops_ = &kRuns;
}

// The worker's steps are ordered before its later hand-overs (the hand-over
// synchronises), so draining first puts every step before the call.
void TJobContext::DrainProgress() {
  const std::int64_t steps = pendingSteps_.exchange(0, std::memory_order_relaxed);
  if (steps > 0) user_.StepProgressBy(steps);
}

void TJobContext::SetProgressMax(std::int64_t blocks) {
  handOver_.RunAndWait([&] {
    DrainProgress();
    user_.SetProgressMax(blocks);
  });
}

TAnswer TJobContext::AskUser(const std::string& text, TAskKind kind) {
  StopPoint();
  if (kind == TAskKind::Error) outcome_.ErrorShown = true;
  TAnswer answer = TAnswer::Cancel;
  handOver_.RunAndWait([&] {
    DrainProgress();
    answer = user_.AskUser(text, kind);
  });
  StopPoint();
  return answer;
}

TJobOutcome TJobContext::Outcome() const {
  TJobOutcome outcome = outcome_;
  outcome.JobState = shared_.JobState;
  outcome.ResultCode = shared_.ResultCode;
  outcome.End = JobEndOf(outcome.JobState, outcome.ResultCode, outcome.Stopped, outcome.ErrorShown);
  return outcome;
}

}  // namespace corvelle::engine
