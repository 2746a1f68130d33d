/*
 * Runs one split or restore job against a scripted user and gathers the result for a test to
 * check. RunJob starts the worker, then serves the hand-over until the completion handler has
 * copied the job's outcome and set the end flag. Meanwhile the user's methods log each call with
 * its thread and take answers from a queue.
 */
#include "tests/support/scripted_host.h"

#include "engine/queue_hand_over.h"
#include "engine/split_thread.h"

namespace corvelle::test {

void ScriptedUser::SetProgressMax(std::int64_t blocks) {
  progressMax.push_back(blocks);
  callThreads.push_back(std::this_thread::get_id());
  log.push_back("max:" + std::to_string(blocks));
}


// A batch of 3 adds one thread id and one batch, but three steps and three "step" entries in the
// log.
void ScriptedUser::StepProgressBy(std::int64_t blocks) {
  ++stepBatches;
  callThreads.push_back(std::this_thread::get_id());
  for (std::int64_t i = 0; i < blocks; ++i) {
    ++steps;
    log.push_back("step");
    if (onStep) onStep(steps);
  }
}

engine::TAnswer ScriptedUser::AskUser(const std::string& text, engine::TAskKind kind) {
  callThreads.push_back(std::this_thread::get_id());
  log.push_back("ask");
  questions.push_back({text, kind});
  stepsAtQuestions.push_back(steps);
  engine::TAnswer answer = fallback;
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  }
  if (onAnswer) onAnswer(questions.back(), answer);
  return answer;
}

JobOutcome RunJob(const engine::TSplitJob& job, ScriptedUser& user, platform::FileSystem& fs,
                  const engine::TVolumeLoops* loops) {
  engine::TQueueHandOver handOver;
  engine::TJobShared shared;
  shared.Running = true;
  shared.JobState = job.Operation;
  user.shared = &shared;
  JobOutcome outcome;
  bool finished = false;
  // The handler writes to locals by reference, so RunJob must not return before it has run;
  // ServeUntil below waits for that.
  engine::TSplitThread::Start(
      job, shared, user, handOver,
      [&](const engine::TJobOutcome& ended) {
        ++outcome.completions;
        outcome.runningDuringCompletion = shared.Running;
        outcome.resultCode = ended.ResultCode;
        outcome.jobState = ended.JobState;
        outcome.stopped = ended.Stopped;
        outcome.volumesClosed = ended.VolumesClosed;
        outcome.checksumList = ended.ChecksumList;
        outcome.failureText = ended.FailureText;
        outcome.checksumsChecked = ended.ChecksumsChecked;
        outcome.rebuiltVolumes = ended.RebuiltVolumes;
        outcome.recoveryNote = ended.RecoveryNote;
        finished = true;
      },
      fs, loops);
  handOver.ServeUntil([&] { return finished; });
  // shared is a local of this call, so the user's pointer to it must not outlive the job.
  user.shared = nullptr;
  return outcome;
}

}  // namespace corvelle::test
