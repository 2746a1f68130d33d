#pragma once
// One split or restore job: its record, the values it shares with the main
// window, and the three calls through which it reaches the user.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/checksum_kind.h"
#include "engine/recovery/recovery_amount.h"

namespace corvelle::engine {

// Operation and job state values.
inline constexpr std::int32_t kSplitRequested = 100;
inline constexpr std::int32_t kSplitContinuing = 200;
inline constexpr std::int32_t kRestoreRequested = 300;
inline constexpr std::int32_t kRestoreContinuing = 400;
inline constexpr std::int32_t kJobComplete = 0;

// Result codes.
inline constexpr std::int32_t kResultNone = 0;
inline constexpr std::int32_t kResultSplitExists = 1000;
inline constexpr std::int32_t kResultSplitFailed = 1010;
inline constexpr std::int32_t kResultRestoreExists = 1100;
inline constexpr std::int32_t kResultRestoreFailed = 1110;
inline constexpr std::int32_t kResultNotSplitFile = 1120;

// Filled by the command that starts the job; read-only afterwards.
struct TSplitJob {
  std::int32_t Operation = kSplitRequested;
  std::string InputPath;
  std::string OutputPath;
  std::string DestDirectory;
  std::string MethodText;
  std::string SizeText;
  std::int64_t CustomBlocks = 0;
  bool SecureMode = true;
  std::int32_t SelectedCount = 0;
  // The checksum list a split writes beside its volumes.
  TChecksumKind Checksum = TChecksumKind::None;
  // A split: the name its records carry; empty for the source's file name.
  std::string SourceName;
  // A split reads InputPath once, in order, as a stream ("-": standard
  // input); its records carry StreamAge and are written when it has ended.
  bool FromStream = false;
  std::int32_t StreamAge = -1;
  // A split that continues a stopped set: 0 starts at volume 1; kResumeFind
  // keeps the volumes that are whole and hold the source's bytes; N > 0
  // starts at volume N, volumes 1 to N-1 being on earlier disks.
  std::int64_t ResumeAt = 0;
  // A restore: to standard output instead of a file in DestDirectory.
  bool ToStream = false;
  // A restore gives the file the last-write time its records carry.
  bool KeepTime = false;
  // Recovery volumes a split writes after its data volumes.
  TRecoveryAmount Recovery;
};

inline constexpr std::int64_t kResumeFind = -1;

// Values shared by the worker and the window that started it. The running
// flag is written on the user-interface thread only; the worker writes the
// job state and the result code. What the job came to reaches the host as
// one TJobOutcome when it has ended.
struct TJobShared {
  bool Running = false;
  std::atomic<std::int32_t> JobState{0};
  std::atomic<std::int32_t> ResultCode{0};

  // Asks the running job to stop at its next block. Safe from any thread,
  // and from a signal handler: it is one lock-free store.
  void RequestStop() { StopRequested.store(true, std::memory_order_relaxed); }
  std::atomic<bool> StopRequested{false};
  // Holds the running job at its next block (while the user is asked
  // whether to stop it), and lets it go on; a stop asked for before the
  // release stops it there.
  void Hold() { Held.store(true); }
  void Release() {
    Held.store(false);
    Held.notify_all();
  }
  std::atomic<bool> Held{false};
  // Blocks that have reached their place for good: on a volume closed with
  // its record (a split), or in the restored file (a restore). A block
  // written to a volume that was then removed does not count. A host that
  // answers questions by itself goes on only while this grows.
  std::atomic<std::int64_t> BlocksKept{0};
};
static_assert(std::atomic<bool>::is_always_lock_free);

// How a job ended. Every message of the error kind that a job shows ends it.
enum class TJobEnd {
  Finished,     // the last volume was written, or the file joined completely
  Stopped,      // the user stopped it, or answered Cancel to one of its questions
  FailedShown,  // failed on an error it showed the user (a foreign or corrupt
                // volume, a read failure): nothing more needs saying of it
  Failed,       // failed with a result code the user has not been told
};

// What a job came to, handed to its completion handler once it has ended.
struct TJobOutcome {
  TJobEnd End = TJobEnd::Finished;
  std::int32_t JobState = kJobComplete;
  std::int32_t ResultCode = kResultNone;
  // Ended because the user asked it to stop: its open volume or unfinished
  // restored file is gone, its closed volumes stay. A request that comes
  // after the last block leaves a completed job completed.
  bool Stopped = false;
  // The job showed an error message of its own.
  bool ErrorShown = false;
  // For a failed job: the file that failed and the system's reason, as a
  // terminal program reports it ("/x/a_#2.vol: Read-only file system").
  std::string FailureText;
  // Volumes of a split closed with their record: volumes 1 to this.
  std::int64_t VolumesClosed = 0;
  // A restore's checksum list ("" when none was found), and whether every
  // volume read was checked against it.
  std::string ChecksumList;
  bool ChecksumsChecked = false;
  // Written by a restore of a set with recovery volumes: the names of the
  // volumes it rebuilt, and, when it could not, how many were lost against
  // how many recovery volumes it found.
  std::vector<std::string> RebuiltVolumes;
  std::string RecoveryNote;
};

// The ending that a job's state, result code, stop and shown error make.
TJobEnd JobEndOf(std::int32_t jobState, std::int32_t resultCode, bool stopped, bool errorShown);

// SkippableDisk: a confirmation asking for a disk that may also be answered
// Skip (go on without it), where what the disk holds can be rebuilt later.
enum class TAskKind { Confirmation, Error, SkippableDisk };
// No: the answer of the window's own Yes/No questions, whose Yes is Ok; a
// job's questions are never answered No. Skip answers SkippableDisk alone.
enum class TAnswer { Ok, Cancel, No, Skip };

// What the worker asks of the user. Every call runs on the user-interface
// thread. The worker waits for the progress maximum and for questions; its
// progress steps are counted and handed over in batches (see TJobContext).
class TUserCalls {
 public:
  virtual ~TUserCalls() = default;
  virtual void SetProgressMax(std::int64_t blocks) = 0;
  // `blocks` progress steps at once.
  virtual void StepProgressBy(std::int64_t blocks) = 0;
  // Confirmation: OK and Cancel. Error: OK alone. Closing the box is Cancel.
  virtual TAnswer AskUser(const std::string& text, TAskKind kind) = 0;
};

// Carries calls from the worker to the user-interface thread.
class TUiHandOver {
 public:
  virtual ~TUiHandOver() = default;
  // Runs the call on the user-interface thread and returns once it has run.
  // Calls run in the order issued.
  virtual void RunAndWait(const std::function<void()>& call) = 0;
  // Queues the call for the user-interface thread without waiting.
  virtual void Post(std::function<void()> call) = 0;
  // Runs `tick` on the user-interface thread about every `period` until
  // StopTicking. Both are called on the user-interface thread; one ticker at
  // a time.
  virtual void StartTicking(std::chrono::milliseconds period, std::function<void()> tick) = 0;
  virtual void StopTicking() = 0;
};

}  // namespace corvelle::engine
