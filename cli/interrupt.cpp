#include "cli/interrupt.h"

#include <pthread.h>

#include <atomic>

namespace corvelle::cli {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only lock-free atomics are touched in the handler.
std::atomic<engine::TJobShared*> gShared{nullptr};
std::atomic<int> gSignal{0};
static_assert(std::atomic<engine::TJobShared*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int signal) {
  int none = 0;
  if (!gSignal.compare_exchange_strong(none, signal) && signal == SIGINT) {
    // Asked twice: end now, as the signal itself would have.
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
    return;
  }
  if (engine::TJobShared* shared = gShared.load()) shared->RequestStop();
}

sigset_t JobSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kSignals) sigaddset(&set, s);
  return set;
}

}  // namespace

TInterruptGuard::TInterruptGuard(engine::TJobShared& shared) {
  gSignal = 0;
  gShared = &shared;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read waiting for an answer returns, and the question
  // ends as Cancel.
  action.sa_flags = 0;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &old_[i]);
}

TInterruptGuard::~TInterruptGuard() {
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
  gShared = nullptr;
}

void TInterruptGuard::StartShielded(const std::function<void()>& start) {
  const sigset_t set = JobSignals();
  sigset_t old;
  ::pthread_sigmask(SIG_BLOCK, &set, &old);
  try {
    start();
  } catch (...) {
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    throw;
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

int TInterruptGuard::Signal() const { return gSignal.load(); }

}  // namespace corvelle::cli
