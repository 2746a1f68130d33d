#pragma once
// The worker thread that runs one job.
#include <functional>
#include <memory>
#include <thread>

#include "engine/job_context.h"

namespace corvelle::engine {

class TSplitThread : public TJobContext {
 public:
  using TCompletion = std::function<void()>;

  // Starts a worker for the job at once. The worker owns itself: once the
  // job has ended it clears the running flag and calls the completion handler
  // in one posted call on the user-interface thread, then deletes itself.
  static void Start(TSplitJob job, TJobShared& shared, TUserCalls& user, TUiHandOver& handOver,
                    TCompletion completion, platform::FileSystem& fs = platform::SystemFileSystem(),
                    const TVolumeLoops* loops = nullptr);

  ~TSplitThread() override;

  // The thread body.
  void Execute();
  void DoSplit();
  void DoRestore();

 private:
  TSplitThread(TSplitJob job, TJobShared& shared, TUserCalls& user, TUiHandOver& handOver,
               TCompletion completion, platform::FileSystem& fs, const TVolumeLoops* loops);
  void Finish(std::unique_ptr<TSplitThread> self);

  TJobShared& shared_;
  TUiHandOver& handOver_;
  TCompletion completion_;
  std::thread thread_;
};

}  // namespace corvelle::engine
