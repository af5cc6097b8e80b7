/*
 * Queues functions under a mutex and runs them outside it, testing each owner just before its
 * item's turn.
 */
#include "engine/core/MainThreadQueue.h"

namespace engine {

MainThreadQueue& MainThreadQueue::Instance() {
  static MainThreadQueue queue;
  return queue;
}

void MainThreadQueue::Post(std::function<void()> fn, LifeToken owner) {
  std::lock_guard lock(mMutex);
  mItems.push_back({std::move(fn), std::move(owner)});
}

int MainThreadQueue::Drain() {
  std::deque<Item> batch;
  {
    std::lock_guard lock(mMutex);
    // Taking the whole batch lets the functions below run unlocked, so one that calls Post() does
    // not deadlock.
    batch.swap(mItems);
  }
  int ran = 0;
  for (auto& item : batch) {
    if (IsExpired(item.owner)) continue;
    item.fn();
    ++ran;
  }
  return ran;
}

bool MainThreadQueue::Empty() const {
  std::lock_guard lock(mMutex);
  return mItems.empty();
}

void MainThreadQueue::Clear() {
  std::lock_guard lock(mMutex);
  mItems.clear();
}

}  // namespace engine
