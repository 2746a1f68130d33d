#include "engine/split_thread.h"

#include "engine/operations.h"
#include "engine/recovery/recovery_restore.h"
#include "engine/split_support.h"
#include "engine/volume_format.h"
#include "engine/volume_loops.h"

namespace corvelle::engine {
namespace {

// Often enough for a smooth bar, rarely enough to cost nothing.
constexpr std::chrono::milliseconds kProgressPeriod{30};

}  // namespace

TSplitThread::TSplitThread(TSplitJob job, TJobShared& shared, TUserCalls& user,
                           TUiHandOver& handOver, TCompletion completion, platform::FileSystem& fs,
                           const TVolumeLoops* loops)
    : context_(std::move(job), shared, user, handOver, fs, loops),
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
  shared.Held = false;
  shared.BlocksKept = 0;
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
  handOver.StartTicking(kProgressPeriod, [raw] { raw->context_.DrainProgress(); });
}

void TSplitThread::Finish(std::unique_ptr<TSplitThread> self) {
  std::shared_ptr<TSplitThread> owner(std::move(self));
  handOver_.Post([owner]() mutable {
    // The body has returned; wait for the thread itself to end so that the
    // object can go away on this thread.
    if (owner->thread_.joinable()) owner->thread_.join();
    owner->context_.DrainProgress();
    owner->handOver_.StopTicking();
    const TJobOutcome outcome = owner->context_.Outcome();
    owner->shared_.ResultCode = kResultNone;
    owner->shared_.Running = false;
    if (owner->completion_) owner->completion_(outcome);
    owner.reset();
  });
}

void TSplitThread::Execute() {
  TJobContext& ctx = context_;
  const bool split = ctx.Job().Operation == kSplitRequested;
  try {
    if (split)
      DoSplit();
    else
      DoRestore();
  } catch (const TJobStopped&) {
    ctx.SetStopped();
  } catch (const std::exception& e) {
    ctx.SetFailure(ctx.Job().InputPath + ": " + e.what());
    ctx.SetResultCode(split ? kResultSplitFailed : kResultRestoreFailed);
  } catch (...) {
    ctx.SetResultCode(split ? kResultSplitFailed : kResultRestoreFailed);
  }
  // However a split ended, what it put on removable media is written out
  // before the job ends (a restore does so as it completes its file).
  if (split) {
    try {
      FlushRemovableDestination(ctx);
    } catch (...) {
      ctx.SetResultCode(kResultSplitFailed);
    }
  }
}

void TSplitThread::DoSplit() {
  const std::optional<TSizePreset> size = SizePresetFor(context_.Job().SizeText);
  if (MethodFor(context_.Job().MethodText) == TMethod::SingleFile)
    SplitSingleFile(context_, size);
  else
    SplitMultiFile(context_, size);
}

void TSplitThread::DoRestore() {
  if (context_.Job().Operation != kRestoreRequested) return;
  TRestoreRebuild rebuild(context_);
  if (!rebuild.Prepare()) return;
  if (MethodFor(context_.Job().MethodText) == TMethod::SingleFile)
    RestoreSingleFile(context_);
  else
    RestoreMultiFile(context_);
}

}  // namespace corvelle::engine
