/*
 * Checks that the main thread queue runs work in arrival order, skips work whose owner has died,
 * and leaves work posted during a drain for the next one.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/MainThreadQueue.h"

namespace {

TEST(MainThreadQueue, RunsPostedWorkInArrivalOrderAndDropsWorkOfDeadOwners) {
  auto& queue = engine::MainThreadQueue::Instance();
  // The queue is a singleton, so leftovers from other tests would upset the counts.
  queue.Clear();
  std::vector<int> ran;
  auto owner = std::make_unique<engine::Lifetime>();
  queue.Post([&] { ran.push_back(1); });
  queue.Post([&] { ran.push_back(2); }, owner->Token());
  // Joining before the next post fixes the arrival order.
  std::thread([&] { queue.Post([&] { ran.push_back(3); }); }).join();
  queue.Post([&] { ran.push_back(4); }, owner->Token());
  // Ownership is checked when draining: 2 and 4 were posted while the owner lived, yet are neither
  // run nor counted.
  owner.reset();
  EXPECT_EQ(queue.Drain(), 2);
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST(MainThreadQueue, WorkPostedWhileDrainingWaitsForTheNextFrame) {
  auto& queue = engine::MainThreadQueue::Instance();
  queue.Clear();
  int second = 0;
  queue.Post([&] { queue.Post([&] { ++second; }); });
  EXPECT_EQ(queue.Drain(), 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(queue.Drain(), 1);
  EXPECT_EQ(second, 1);
}

}  // namespace
