#pragma once

#include <functional>
#include <memory>

#include "engine/core/Lifetime.h"

namespace engine {

// A handle on a scheduled timer. Default-constructed handles are inert.
class TimerHandle {
 public:
  TimerHandle() = default;
  void Cancel();
  // Still waiting to fire (or, for Every, still repeating).
  bool Active() const;

 private:
  friend class Scheduler;

 public:
  struct State;

 private:
  explicit TimerHandle(std::shared_ptr<State> state) : mState(std::move(state)) {}
  std::shared_ptr<State> mState;
};

// One-shot and repeating timers on frame time: they advance only while
// frames run (not while the app is paused). Each timer is bound to an owner
// token and is dropped, without running, once that owner is gone.
class Scheduler {
 public:
  // Runs `fn` once, on the first frame at which `seconds` have passed.
  static TimerHandle After(const LifeToken& owner, double seconds, std::function<void()> fn);
  // Runs `fn` every `seconds` (at least one frame apart) until cancelled or
  // the owner is gone. A frame runs it at most once.
  static TimerHandle Every(const LifeToken& owner, double seconds, std::function<void()> fn);

  // Called by the frame loop: advances time and runs the timers that are due,
  // in due order (ties in the order they were scheduled).
  static void Step(double dt);
  static std::size_t Count();
  // Drops every timer.
  static void Reset();
};

}  // namespace engine
