#pragma once
// A hand-over for programs without a window toolkit: the thread that serves
// the queue plays the user-interface thread.
#include <condition_variable>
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

  // Runs queued calls on the serving thread until `done` returns true
  // (checked after each call and before waiting).
  void ServeUntil(const std::function<bool()>& done);

 private:
  std::thread::id server_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace corvelle::engine
