#include "engine/split_thread.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/queue_hand_over.h"
#include "tests/support/job_builders.h"
#include "tests/support/scripted_host.h"
#include "tests/support/simulated_drive.h"
#include "tests/support/temp_dir.h"

namespace corvelle::engine {
namespace {

using test::RunJob;
using test::ScriptedUser;
using test::TempDir;

TEST(SplitThread, CallsRunOnTheServingThreadInOrderAndCompletionOnce) {
  TempDir dir;
  test::WriteFile(dir.File("src.bin"), test::PatternBytes(3 * 8192));
  const TSplitJob job =
      test::SplitJob(TMethod::SingleFile, dir.File("src.bin"), dir.File("out.vol"), "Automatic");
  ScriptedUser user;
  const auto outcome = RunJob(job, user);
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_FALSE(outcome.runningDuringCompletion) << "the flag is clear when the handler runs";
  EXPECT_EQ(outcome.resultCode, kResultNone);
  EXPECT_EQ(outcome.jobState, kJobComplete);
  // Three full blocks and the read that finds the end.
  EXPECT_EQ(user.log, (std::vector<std::string>{"max:3", "step", "step", "step", "step"}));
  for (const auto& id : user.callThreads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(SplitThread, StepsComeInBatchesAndAllArriveBeforeEachQuestionAndTheEnd) {
  // Floppies: 176 blocks fill the first disk, and the block that did not fit
  // is counted there and again on the next disk. The worker runs on its own
  // thread and does not wait for its steps.
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "drive");
  std::filesystem::create_directories(dir.Path() / "shelf");
  test::SimulatedDrive drive(dir.Path() / "drive", dir.Path() / "shelf", 1457664);
  test::WriteFile(dir.File("src.bin"), test::PatternBytes(400 * 8192 + 7));
  const TSplitJob job =
      test::SplitJob(TMethod::SingleFile, dir.File("src.bin"), dir.File("drive/out.vol"), "1.4 MB");
  ScriptedUser user;
  user.fallback = TAnswer::Ok;
  user.onAnswer = [&](const test::Question&, TAnswer) { drive.InsertNewDisk(); };
  const auto outcome = RunJob(job, user, drive);
  EXPECT_EQ(outcome.jobState, kJobComplete);
  EXPECT_EQ(user.stepsAtQuestions, (std::vector<int>{177, 177 * 2}));
  EXPECT_EQ(user.steps, 400 + 1 + 2) << "every block, and the two that moved to the next disk";
  EXPECT_LT(user.stepBatches, user.steps / 4) << "steps are handed over in batches";
  for (const auto& id : user.callThreads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(SplitThread, MethodAndOperationChooseTheOperation) {
  // Any method text but "Single-File" runs the multi-file restore; both ask
  // for the missing volume, each with its own question.
  TempDir dir;
  TSplitJob job = test::RestoreJob(TMethod::SingleFile, dir.File("set_#1.vol"), dir.Dir());
  const std::string multi =
      "This is not the right volume in the sequence.\n\r Please insert a new disk";
  const std::string single =
      "This is not the right volume in the sequence.\n\rPlease insert the disk with volume #1";
  for (const char* method : {"", "Multiple", "single-file"}) {
    job.MethodText = method;
    ScriptedUser user;
    RunJob(job, user);
    ASSERT_EQ(user.questions.size(), 1u) << method;
    EXPECT_EQ(user.questions[0].text.rfind(multi, 0), 0u) << method;
  }
  job.MethodText = "Single-File";
  ScriptedUser user;
  RunJob(job, user);
  ASSERT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(user.questions[0].text.rfind(single, 0), 0u);
}

TEST(SplitThread, EscapingFailureBecomesTheOperationsCode) {
  // A user interface that fails is "anything else" for Execute.
  struct Failing : TUserCalls {
    void SetProgressMax(std::int64_t) override { throw std::runtime_error("boom"); }
    void StepProgressBy(std::int64_t) override {}
    TAnswer AskUser(const std::string&, TAskKind) override { return TAnswer::Ok; }
  } failing;
  TempDir dir;
  test::WriteFile(dir.File("set_#1.vol"), std::string(":s:1:1:0:1:x:-1:16"));
  const TSplitJob job = test::RestoreJob(TMethod::SingleFile, dir.File("set_#1.vol"), dir.Dir());
  TQueueHandOver handOver;
  TJobShared shared;
  shared.Running = true;
  int completions = 0;
  TJobOutcome outcome;
  TSplitThread::Start(job, shared, failing, handOver, [&](const TJobOutcome& ended) {
    ++completions;
    outcome = ended;
  });
  handOver.ServeUntil([&] { return completions > 0; });
  EXPECT_EQ(outcome.ResultCode, kResultRestoreFailed);
  EXPECT_EQ(outcome.End, TJobEnd::Failed);
  // The completion has read the result code and set it back.
  EXPECT_EQ(shared.ResultCode, kResultNone);
  EXPECT_FALSE(shared.Running);
}

}  // namespace
}  // namespace corvelle::engine
