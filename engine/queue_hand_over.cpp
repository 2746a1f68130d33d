/*
 * Runs a worker's calls on the thread that built the object, inside ServeUntil. Queued calls share
 * one mutex-guarded queue and run in order; a waiting caller also takes a ticket and sleeps until
 * it is done. The ticker takes no lock, so it belongs to the serving thread alone.
 */
#include "engine/queue_hand_over.h"

#include <exception>

namespace corvelle::engine {

TQueueHandOver::TQueueHandOver() : server_(std::this_thread::get_id()) {}

void TQueueHandOver::RunAndWait(const std::function<void()>& call) {
  // Queued from here, the call would wait for a loop that is itself waiting.
  if (std::this_thread::get_id() == server_) {
    call();
    return;
  }
  std::exception_ptr failure;
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = ++issued_;
  queue_.push_back([this, &call, &failure, ticket] {
    try {
      call();
    } catch (...) {
      // Carried to the waiting caller, so the exception does not unwind ServeUntil.
      failure = std::current_exception();
    }
    std::lock_guard done(mutex_);
    done_ = ticket;
    finished_.notify_all();
  });
  posted_.notify_one();
  // Calls run in order, so the finished ticket only grows.
  finished_.wait(lock, [&] { return done_ >= ticket; });
  lock.unlock();
  if (failure) std::rethrow_exception(failure);
}

void TQueueHandOver::Post(std::function<void()> call) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(call));
  posted_.notify_one();
}

void TQueueHandOver::StartTicking(std::chrono::milliseconds period, std::function<void()> tick) {
  tick_ = std::move(tick);
  period_ = period;
  nextTick_ = Clock::now() + period;
}

void TQueueHandOver::StopTicking() { tick_ = nullptr; }

// Without a ticker, a change in `done` goes unnoticed until a call is queued.
void TQueueHandOver::ServeUntil(const std::function<bool()>& done) {
  while (!done()) {
    std::function<void()> call;
    {
      std::unique_lock lock(mutex_);
      const auto ready = [&] { return !queue_.empty(); };
      if (tick_)
        posted_.wait_until(lock, nextTick_, ready);
      else
        posted_.wait(lock, ready);
      if (!queue_.empty()) {
        call = std::move(queue_.front());
        queue_.pop_front();
      }
    }
    if (tick_ && Clock::now() >= nextTick_) {
      // Missed ticks are dropped: at a 100 ms period, a 350 ms call is followed by one tick.
      nextTick_ = Clock::now() + period_;
      tick_();
    }
    // Runs unlocked, so the call may itself Post.
    if (call) call();
  }
}

}  // namespace corvelle::engine
