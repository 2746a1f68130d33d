#pragma once
// A hand-over for programs without a window toolkit: the thread that serves
// the queue plays the user-interface thread, running the worker's calls in
// order while the worker waits, and the ticker between them. Only the
// progress maximum and questions wait, so a plain lock and condition suffice.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/job.h"

namespace corvelle::engine {

class TQueueHandOver final : public TUiHandOver {
 public:
  // The calling thread becomes the serving thread.
  TQueueHandOver();

  void RunAndWait(const std::function<void()>& call) override;
  void Post(std::function<void()> call) override;
  void StartTicking(std::chrono::milliseconds period, std::function<void()> tick) override;
  void StopTicking() override;

  // Runs queued calls, and the ticker when due, on the serving thread until
  // `done` returns true (checked after each call and before waiting).
  void ServeUntil(const std::function<bool()>& done);

 private:
  using Clock = std::chrono::steady_clock;

  std::thread::id server_;
  std::mutex mutex_;
  std::condition_variable posted_;    // the server waits for calls
  std::condition_variable finished_;  // workers wait for their call to have run
  std::deque<std::function<void()>> queue_;
  std::uint64_t issued_ = 0;  // tickets of RunAndWait calls, under mutex_
  std::uint64_t done_ = 0;    // ticket of the last RunAndWait call run, under mutex_

  // Touched on the serving thread only.
  std::function<void()> tick_;
  std::chrono::milliseconds period_{0};
  Clock::time_point nextTick_;
};

}  // namespace corvelle::engine
