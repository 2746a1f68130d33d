#pragma once
// What a volume operation sees of its job while it runs on the worker thread.
#include <cstdint>
#include <string>

#include "engine/job.h"
#include "platform/files.h"

namespace corvelle::engine {

class TJobContext {
 public:
  TJobContext(TSplitJob job, TJobShared& shared, TUserCalls& user, TUiHandOver& handOver,
              platform::FileSystem& fs)
      : job_(std::move(job)), shared_(shared), user_(user), handOver_(handOver), fs_(fs) {}
  virtual ~TJobContext() = default;

  const TSplitJob& Job() const { return job_; }
  platform::FileSystem& Fs() { return fs_; }

  void SetJobState(std::int32_t state) { shared_.JobState = state; }
  void SetResultCode(std::int32_t code) { shared_.ResultCode = code; }
  std::int32_t ResultCode() const { return shared_.ResultCode; }

  // Each runs on the user-interface thread; the worker waits for it.
  void SetProgressMax(std::int32_t blocks);
  void StepProgress();
  TAnswer AskUser(const std::string& text, TAskKind kind);

 private:
  TSplitJob job_;
  TJobShared& shared_;
  TUserCalls& user_;
  TUiHandOver& handOver_;
  platform::FileSystem& fs_;
};

}  // namespace corvelle::engine
