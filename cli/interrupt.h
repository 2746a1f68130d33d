#pragma once
// SIGINT, SIGTERM and SIGHUP while a job runs ask it to stop at its next
// block (TJobShared::RequestStop); a second SIGINT ends the program at once.
// The signals are kept away from the worker thread, so that they land on the
// thread that serves the job and interrupt a question waiting for its answer.
#include <csignal>
#include <functional>

#include "engine/job.h"

namespace corvelle::cli {

class TInterruptGuard {
 public:
  explicit TInterruptGuard(engine::TJobShared& shared);
  // The program's former handling of the signals comes back.
  ~TInterruptGuard();
  TInterruptGuard(const TInterruptGuard&) = delete;
  TInterruptGuard& operator=(const TInterruptGuard&) = delete;

  // Runs `start`, which starts the worker, with the signals blocked: the
  // worker's thread inherits the mask and never receives them.
  void StartShielded(const std::function<void()>& start);
  // The first signal that came, 0 for none.
  int Signal() const;

 private:
  struct sigaction old_[3]{};
};

}  // namespace corvelle::cli
