#include "engine/queue_hand_over.h"

#include <chrono>
#include <exception>

namespace corvelle::engine {
namespace {

// Longer than one block's read and write, far shorter than a disk change.
constexpr auto kSpinTime = std::chrono::microseconds(50);

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Returns once `reached` holds for the counter's value: spins for a while,
// then sleeps until the counter changes.
template <class Reached>
void AwaitCounter(const std::atomic<std::uint32_t>& counter, Reached reached) {
  const auto deadline = std::chrono::steady_clock::now() + kSpinTime;
  for (unsigned i = 1;; ++i) {
    if (reached(counter.load(std::memory_order_acquire))) return;
    if (i % 64 == 0 && std::chrono::steady_clock::now() >= deadline) break;
    CpuRelax();
  }
  for (;;) {
    const std::uint32_t value = counter.load(std::memory_order_acquire);
    if (reached(value)) return;
    counter.wait(value, std::memory_order_acquire);
  }
}

}  // namespace

TQueueHandOver::TQueueHandOver() : server_(std::this_thread::get_id()) {}

void TQueueHandOver::RunAndWait(const std::function<void()>& call) {
  if (std::this_thread::get_id() == server_) {
    call();
    return;
  }
  struct Request {
    const std::function<void()>* call;
    std::uint32_t ticket;
    std::exception_ptr failure;
  } request{&call, 0, nullptr};
  // One pointer fits the function's own storage: no allocation per block.
  std::function<void()> run = [this, r = &request] {
    const std::uint32_t ticket = r->ticket;
    try {
      (*r->call)();
    } catch (...) {
      r->failure = std::current_exception();
    }
    // The request lives on the waiting worker's stack: after this store it
    // may be gone, so only members are touched.
    finished_.store(ticket, std::memory_order_release);
    finished_.notify_all();
  };
  {
    std::lock_guard lock(mutex_);
    request.ticket = ++issued_;
    queue_.push_back(std::move(run));
  }
  posted_.fetch_add(1, std::memory_order_release);
  posted_.notify_one();
  // Calls run in order, so the finished ticket only grows (modulo 2^32).
  AwaitCounter(finished_, [ticket = request.ticket](std::uint32_t value) {
    return static_cast<std::int32_t>(value - ticket) >= 0;
  });
  if (request.failure) std::rethrow_exception(request.failure);
}

void TQueueHandOver::Post(std::function<void()> call) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(call));
  }
  posted_.fetch_add(1, std::memory_order_release);
  posted_.notify_one();
}

void TQueueHandOver::ServeUntil(const std::function<bool()>& done) {
  while (!done()) {
    std::function<void()> call;
    for (;;) {
      const std::uint32_t seen = posted_.load(std::memory_order_acquire);
      {
        std::lock_guard lock(mutex_);
        if (!queue_.empty()) {
          call = std::move(queue_.front());
          queue_.pop_front();
          break;
        }
      }
      AwaitCounter(posted_, [seen](std::uint32_t value) { return value != seen; });
    }
    call();
  }
}

}  // namespace corvelle::engine
