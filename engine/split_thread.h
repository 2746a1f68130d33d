#pragma once
// The worker thread that runs one job.
#include <functional>
#include <memory>
#include <thread>

#include "engine/job_context.h"

namespace corvelle::engine {

class TSplitThread {
 public:
  // Runs on the user-interface thread once the job has ended, with what it
  // came to; the running flag is clear by then and the result code back at 0.
  using TCompletion = std::function<void(const TJobOutcome&)>;

  // Starts a worker for the job at once. The worker owns itself: once the
  // job has ended it clears the running flag and calls the completion handler
  // in one posted call on the user-interface thread, then deletes itself.
  static void Start(TSplitJob job, TJobShared& shared, TUserCalls& user, TUiHandOver& handOver,
                    TCompletion completion, platform::FileSystem& fs = platform::SystemFileSystem(),
                    const TVolumeLoops* loops = nullptr);

  ~TSplitThread();

 private:
  TSplitThread(TSplitJob job, TJobShared& shared, TUserCalls& user, TUiHandOver& handOver,
               TCompletion completion, platform::FileSystem& fs, const TVolumeLoops* loops);
  // The thread body.
  void Execute();
  void DoSplit();
  void DoRestore();
  void Finish(std::unique_ptr<TSplitThread> self);

  TJobContext context_;
  TJobShared& shared_;
  TUiHandOver& handOver_;
  TCompletion completion_;
  std::thread thread_;
};

}  // namespace corvelle::engine
