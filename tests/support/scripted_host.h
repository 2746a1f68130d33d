#pragma once
// A user for tests: records what the worker asks and answers from a script.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/job.h"
#include "engine/volume_loops.h"
#include "platform/files.h"

namespace corvelle::test {

struct Question {
  std::string text;
  engine::TAskKind kind;
};

class ScriptedUser final : public engine::TUserCalls {
 public:
  // Answers, in order; once used up, every question gets `fallback`.
  std::deque<engine::TAnswer> answers;
  engine::TAnswer fallback = engine::TAnswer::Cancel;
  // Runs before each answer (for example to put a new disk in the drive).
  std::function<void(const Question&, engine::TAnswer)> onAnswer;
  // Runs after each progress step, with the steps so far.
  std::function<void(int)> onStep;
  // The running job's shared values, set by RunJob (to ask for a stop).
  engine::TJobShared* shared = nullptr;

  std::vector<Question> questions;
  std::vector<std::int64_t> progressMax;
  int steps = 0;
  // How many hand-overs brought the steps (fewer than the steps when batched).
  int stepBatches = 0;
  // The steps counted when each question was asked.
  std::vector<int> stepsAtQuestions;
  // The thread each call ran on, to check the hand-over.
  std::vector<std::thread::id> callThreads;
  // Calls in the order they came: "max:N", "step", "ask".
  std::vector<std::string> log;

  void SetProgressMax(std::int64_t blocks) override;
  void StepProgressBy(std::int64_t blocks) override;
  engine::TAnswer AskUser(const std::string& text, engine::TAskKind kind) override;
};

// The outcome of one job.
struct JobOutcome {
  std::int32_t resultCode = -1;
  std::int32_t jobState = -1;
  int completions = 0;
  bool runningDuringCompletion = true;
  bool stopped = false;
  std::int64_t volumesClosed = 0;
  std::string checksumList;  // the list a restore checked against
  std::string failureText;
  bool checksumsChecked = false;
  std::vector<std::string> rebuiltVolumes;  // a restore's, from the recovery volumes
  std::string recoveryNote;
};

// Runs the job on a real worker thread, with the calling thread serving the
// hand-over, and returns when the completion handler has run.
// `loops` replaces the job's volume loops (a block-by-block reference).
JobOutcome RunJob(const engine::TSplitJob& job, ScriptedUser& user,
                  platform::FileSystem& fs = platform::SystemFileSystem(),
                  const engine::TVolumeLoops* loops = nullptr);

}  // namespace corvelle::test
