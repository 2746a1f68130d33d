#pragma once
// What a volume operation sees of its job while it runs on the worker thread.
#include <atomic>
#include <optional>
#include <vector>
#include <cstdint>
#include <string>

#include "engine/job.h"
#include "engine/run_copier.h"
#include "engine/volume_format.h"
#include "engine/volume_set.h"
#include "platform/files.h"

namespace corvelle::engine {

struct TVolumeLoops;

// Thrown inside an operation at the first stop point after the host asked the
// job to stop; the worker catches it once the operation's files are released.
struct TJobStopped {};

class TJobContext {
 public:
  TJobContext(TSplitJob job, TJobShared& shared, TUserCalls& user, TUiHandOver& handOver,
              platform::FileSystem& fs, const TVolumeLoops* loops = nullptr);

  const TSplitJob& Job() const { return job_; }
  platform::FileSystem& Fs() { return fs_; }
  // The job's one copier (and its one buffer) for every run it moves.
  TRunCopier& Copier() { return copier_; }
  // The loops that move a volume's bytes.
  const TVolumeLoops& Loops() const { return *loops_; }

  void SetJobState(std::int32_t state) { shared_.JobState = state; }
  void SetResultCode(std::int32_t code) { shared_.ResultCode = code; }
  std::int32_t ResultCode() const { return shared_.ResultCode; }
  void SetVolumesClosed(std::int64_t count) { outcome_.VolumesClosed = count; }
  // The first failure named stays (see TJobOutcome::FailureText).
  void SetFailure(const std::string& text) {
    if (outcome_.FailureText.empty()) outcome_.FailureText = text;
  }
  // `path`: the system's reason for `error`.
  void SetFailure(const std::string& path, int error) {
    SetFailure(path + ": " + platform::SystemErrorText(error));
  }
  // `bytes` of data stayed for good (see TJobShared::BlocksKept).
  void AddKept(std::int64_t bytes) {
    shared_.BlocksKept.fetch_add((bytes + kBlockSize - 1) / kBlockSize, std::memory_order_relaxed);
  }
  // The set a restore reads, when a step before it has found it (with the
  // volumes it rebuilt); otherwise the restore locates it from the picked volume.
  const std::optional<TVolumeSetName>& LocatedSet() const { return locatedSet_; }
  void SetLocatedSet(TVolumeSetName set) { locatedSet_ = std::move(set); }
  void SetRecoveryReport(std::vector<std::string> rebuilt, std::string note) {
    outcome_.RebuiltVolumes = std::move(rebuilt);
    outcome_.RecoveryNote = std::move(note);
  }
  void SetChecksumReport(std::string list, bool checked) {
    outcome_.ChecksumList = std::move(list);
    outcome_.ChecksumsChecked = checked;
  }
  // The job ended at a stop point because the host asked it to stop.
  void SetStopped() { outcome_.Stopped = true; }
  // What the job came to, once it has ended.
  TJobOutcome Outcome() const;

  // A point where the job may stop: throws TJobStopped when the host asked;
  // waits here while the host holds the job.
  void StopPoint() const {
    shared_.Held.wait(true);
    if (shared_.StopRequested.load(std::memory_order_relaxed)) throw TJobStopped{};
  }

  // Both run on the user-interface thread; the worker waits for them.
  void SetProgressMax(std::int64_t blocks);
  // A stop point before and after the question: a job asked to stop asks
  // nothing more, whatever the answer to a question already on the screen.
  // A message of the error kind is the job's own report of its failure.
  TAnswer AskUser(const std::string& text, TAskKind kind);
  // Counts `blocks` progress steps without waiting. The user-interface thread
  // takes them on its timer, and every one counted before a question, the
  // progress maximum or the job's end reaches the user before that does.
  void StepProgress(std::int64_t blocks = 1) {
    pendingSteps_.fetch_add(blocks, std::memory_order_relaxed);
  }
  // On the user-interface thread: hands the steps counted so far to the user.
  void DrainProgress();

 private:
  TSplitJob job_;
  TJobShared& shared_;
  TUserCalls& user_;
  TUiHandOver& handOver_;
  platform::FileSystem& fs_;
  const TVolumeLoops* loops_;
  TRunCopier copier_;
  std::atomic<std::int64_t> pendingSteps_{0};
  // Written on the worker thread, read once it has ended.
  TJobOutcome outcome_;
  std::optional<TVolumeSetName> locatedSet_;
};

}  // namespace corvelle::engine
