#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "engine/core/Lifetime.h"

namespace engine {

// Work posted from any thread and run on the main thread at the start of the
// next frame, in arrival order. Work bound to an owner that has died by then
// is dropped without running.
class MainThreadQueue {
 public:
  static MainThreadQueue& Instance();

  void Post(std::function<void()> fn, LifeToken owner = {});

  // Runs everything posted before this call; work posted while draining
  // waits for the next frame. Returns the number of items run.
  int Drain();

  bool Empty() const;
  void Clear();

 private:
  struct Item {
    std::function<void()> fn;
    LifeToken owner;
  };
  mutable std::mutex mMutex;
  std::deque<Item> mItems;
};

}  // namespace engine
