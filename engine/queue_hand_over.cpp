#include "engine/queue_hand_over.h"

#include <exception>

namespace corvelle::engine {

TQueueHandOver::TQueueHandOver() : server_(std::this_thread::get_id()) {}

void TQueueHandOver::RunAndWait(const std::function<void()>& call) {
  if (std::this_thread::get_id() == server_) {
    call();
    return;
  }
  std::mutex doneMutex;
  std::condition_variable doneSignal;
  bool done = false;
  std::exception_ptr failure;
  Post([&] {
    try {
      call();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard lock(doneMutex);
    done = true;
    doneSignal.notify_one();
  });
  std::unique_lock lock(doneMutex);
  doneSignal.wait(lock, [&] { return done; });
  if (failure) std::rethrow_exception(failure);
}

void TQueueHandOver::Post(std::function<void()> call) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(call));
  }
  wake_.notify_one();
}

void TQueueHandOver::ServeUntil(const std::function<bool()>& done) {
  while (!done()) {
    std::function<void()> call;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return !queue_.empty(); });
      call = std::move(queue_.front());
      queue_.pop_front();
    }
    call();
  }
}

}  // namespace corvelle::engine
