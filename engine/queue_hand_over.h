#pragma once
// A hand-over for programs without a window toolkit: the thread that serves
// the queue plays the user-interface thread, running the worker's calls in
// order while the worker waits. The worker hands over a call for every block it copies, and putting a
// thread to sleep and waking it costs far more than the copy; so both sides
// first spin briefly on a counter and only then sleep on it. The server spins
// while the worker reads and writes one block, the worker while the server
// runs the call.
#include <atomic>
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

  // Runs queued calls on the serving thread until `done` returns true
  // (checked after each call and before waiting).
  void ServeUntil(const std::function<bool()>& done);

 private:
  std::thread::id server_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  std::atomic<std::uint32_t> posted_{0};    // counts Post calls; the server waits on it
  std::uint32_t issued_ = 0;                // tickets of RunAndWait calls, under mutex_
  std::atomic<std::uint32_t> finished_{0};  // ticket of the last RunAndWait call run
};

}  // namespace corvelle::engine
