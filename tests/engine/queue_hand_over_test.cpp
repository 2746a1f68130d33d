#include "engine/queue_hand_over.h"

#include <gtest/gtest.h>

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

TEST(QueueHandOver, TheServerRunsItsOwnCallsAtOnce) {
  TQueueHandOver handOver;
  int runs = 0;
  handOver.RunAndWait([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace corvelle::engine
