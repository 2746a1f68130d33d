#include "engine/split_thread.h"

#include "engine/operations.h"
#include "engine/split_support.h"
#include "engine/volume_format.h"
#include "engine/volume_loops.h"

namespace corvelle::engine {
namespace {

// Often enough for a smooth bar, rarely enough to cost nothing.
constexpr std::chrono::milliseconds kProgressPeriod{30};

}  // namespace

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
  TAnswer answer = TAnswer::Cancel;
  handOver_.RunAndWait([&] {
    DrainProgress();
    answer = user_.AskUser(text, kind);
  });
  StopPoint();
  return answer;
}

TSplitThread::TSplitThread(TSplitJob job, TJobShared& shared, TUserCalls& user,
                           TUiHandOver& handOver, TCompletion completion, platform::FileSystem& fs,
                           const TVolumeLoops* loops)
    : TJobContext(std::move(job), shared, user, handOver, fs, loops),
      shared_(shared),
      handOver_(handOver),
      completion_(std::move(completion)) {}

TSplitThread::~TSplitThread() {
  if (thread_.joinable()) thread_.join();
}

void TSplitThread::Start(TSplitJob job, TJobShared& shared, TUserCalls& user, TUiHandOver& handOver,
                         TCompletion completion, platform::FileSystem& fs,
                         const TVolumeLoops* loops) {
  // A stop asked of an earlier job is no request to this one.
  shared.StopRequested = false;
  shared.Stopped = false;
  shared.VolumesClosed = 0;
  shared.BlocksKept = 0;
  shared.FailureText.clear();
  shared.ChecksumList.clear();
  shared.ChecksumsChecked = false;
  // The completion handler is attached before the thread exists, so it runs
  // exactly once whatever the job does.
  std::unique_ptr<TSplitThread> worker(
      new TSplitThread(std::move(job), shared, user, handOver, std::move(completion), fs, loops));
  TSplitThread* raw = worker.get();
  raw->thread_ = std::thread([raw, owned = std::move(worker)]() mutable {
    raw->Execute();
    raw->Finish(std::move(owned));
  });
  // The worker's end is a posted call, which cannot run before this returns.
  handOver.StartTicking(kProgressPeriod, [raw] { raw->DrainProgress(); });
}

void TSplitThread::Finish(std::unique_ptr<TSplitThread> self) {
  std::shared_ptr<TSplitThread> owner(std::move(self));
  handOver_.Post([owner]() mutable {
    // The body has returned; wait for the thread itself to end so that the
    // object can go away on this thread.
    if (owner->thread_.joinable()) owner->thread_.join();
    owner->DrainProgress();
    owner->handOver_.StopTicking();
    owner->shared_.Running = false;
    if (owner->completion_) owner->completion_();
    owner.reset();
  });
}

void TSplitThread::Execute() {
  try {
    if (Job().Operation == kSplitRequested)
      DoSplit();
    else
      DoRestore();
  } catch (const TJobStopped&) {
    shared_.Stopped = true;
  } catch (const std::exception& e) {
    SetFailure(Job().InputPath + ": " + e.what());
    SetResultCode(Job().Operation == kSplitRequested ? kResultSplitFailed : kResultRestoreFailed);
  } catch (...) {
    SetResultCode(Job().Operation == kSplitRequested ? kResultSplitFailed : kResultRestoreFailed);
  }
  // However a split ended, what it put on removable media is written out
  // before the job ends (a restore does so as it completes its file).
  if (Job().Operation == kSplitRequested) {
    try {
      FlushRemovableDestination(*this);
    } catch (...) {
      SetResultCode(kResultSplitFailed);
    }
  }
}

void TSplitThread::DoSplit() {
  const std::optional<TSizePreset> size = SizePresetFor(Job().SizeText);
  if (MethodFor(Job().MethodText) == TMethod::SingleFile)
    SplitSingleFile(*this, size);
  else
    SplitMultiFile(*this, size);
}

void TSplitThread::DoRestore() {
  if (Job().Operation != kRestoreRequested) return;
  if (MethodFor(Job().MethodText) == TMethod::SingleFile)
    RestoreSingleFile(*this);
  else
    RestoreMultiFile(*this);
}

}  // namespace corvelle::engine
