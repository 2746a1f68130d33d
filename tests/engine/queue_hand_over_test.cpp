/*
 * Checks that calls issued on a worker thread run on the thread that is serving the queue. In the
 * threaded tests the test's own thread serves: it loops in ServeUntil while the worker issues
 * calls, and the worker ends the loop by posting a call that sets done. The results are compared
 * after join, so plain variables suffice without locks or atomics.
 */
#include "engine/queue_hand_over.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace corvelle::engine {
namespace {

// Many calls from a worker: each runs on the serving thread, in the order
// issued, and the worker sees its effect as soon as RunAndWait returns.
TEST(QueueHandOver, RunsEveryCallOnTheServerInOrderWhileTheWorkerWaits) {
  TQueueHandOver handOver;
  const auto server = std::this_thread::get_id();
  constexpr int kCalls = 20000;
  std::vector<int> order;  // touched on the serving thread only
  bool allOnServer = true;
  bool sawEachEffect = true;
  bool done = false;

  std::thread worker([&] {
    for (int i = 0; i < kCalls; ++i) {
      int seen = -1;
      handOver.RunAndWait([&] {
        allOnServer = allOnServer && std::this_thread::get_id() == server;
        order.push_back(i);
        seen = i;
      });
      sawEachEffect = sawEachEffect && seen == i;
    }
    // Setting done through the queue keeps its write on the thread that evaluates the predicate. A
    // direct write from the worker would be a data race.
    handOver.Post([&] { done = true; });
  });
  handOver.ServeUntil([&] { return done; });
  worker.join();

  EXPECT_TRUE(allOnServer);
  EXPECT_TRUE(sawEachEffect);
  ASSERT_EQ(order.size(), static_cast<std::size_t>(kCalls));
  for (int i = 0; i < kCalls; ++i) ASSERT_EQ(order[i], i);
}

TEST(QueueHandOver, AFailureOfTheCallReachesTheWorker) {
  TQueueHandOver handOver;
  bool done = false;
  bool caught = false;
  std::thread worker([&] {
    try {
      // The exception is thrown on the serving thread yet must surface from RunAndWait here;
      // ServeUntil has to survive it, since the Post below still needs serving.
      handOver.RunAndWait([] { throw std::runtime_error("no"); });
    } catch (const std::runtime_error&) {
      caught = true;
    }
    handOver.Post([&] { done = true; });
  });
  handOver.ServeUntil([&] { return done; });
  worker.join();
  EXPECT_TRUE(caught);
}

TEST(QueueHandOver, TheTickerRunsOnTheServerBetweenCallsUntilStopped) {
  TQueueHandOver handOver;
  const auto server = std::this_thread::get_id();
  int ticks = 0;
  bool onServer = true;
  bool done = false;
  handOver.StartTicking(std::chrono::milliseconds(1), [&] {
    onServer = onServer && std::this_thread::get_id() == server;
    ++ticks;
  });
  std::thread worker([&] {
    // Waits until the server has ticked a few times while no call came.
    for (int seen = 0; seen < 3;) handOver.RunAndWait([&] { seen = ticks; });
    // Stopping the ticker and setting done in one call leaves no gap for another tick between
    // them.
    handOver.Post([&] {
      handOver.StopTicking();
      done = true;
    });
  });
  handOver.ServeUntil([&] { return done; });
  worker.join();
  EXPECT_GE(ticks, 3);
  EXPECT_TRUE(onServer);
  const int stopped = ticks;
  handOver.Post([&] { done = true; });
  // Cleared after the Post, so this works only if the posted call is still queued and runs inside
  // ServeUntil; otherwise the loop would never end.
  done = false;
  handOver.ServeUntil([&] { return done; });
  EXPECT_EQ(ticks, stopped);
}

TEST(QueueHandOver, TheServerRunsItsOwnCallsAtOnce) {
  TQueueHandOver handOver;
  int runs = 0;
  // Nobody is in ServeUntil here, so a call that was queued and waited for would block forever.
  handOver.RunAndWait([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace corvelle::engine
