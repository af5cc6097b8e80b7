#include "engine/core/Scheduler.h"

#include <algorithm>
#include <vector>

namespace engine {

struct TimerHandle::State {
  LifeToken owner;
  std::function<void()> fn;
  double due = 0.0;
  double interval = 0.0;  // > 0 for repeating timers
  std::uint64_t order = 0;
  bool cancelled = false;
  bool done = false;
};

namespace {

struct Timers {
  double now = 0.0;
  std::uint64_t nextOrder = 0;
  std::vector<std::shared_ptr<TimerHandle::State>> list;
};

Timers& Get() {
  static Timers timers;
  return timers;
}

// Frame times are sums of 1/60 steps; a timer is due when the sum comes
// within this margin of its time.
constexpr double kEpsilon = 1e-7;

}  // namespace

void TimerHandle::Cancel() {
  if (mState) {
    mState->cancelled = true;
    mState->fn = nullptr;
  }
}

bool TimerHandle::Active() const {
  return mState && !mState->cancelled && !mState->done && !IsExpired(mState->owner);
}

TimerHandle Scheduler::After(const LifeToken& owner, double seconds, std::function<void()> fn) {
  auto& t = Get();
  auto s = std::make_shared<TimerHandle::State>();
  s->owner = owner;
  s->fn = std::move(fn);
  s->due = t.now + std::max(0.0, seconds);
  s->order = t.nextOrder++;
  t.list.push_back(s);
  return TimerHandle(s);
}

TimerHandle Scheduler::Every(const LifeToken& owner, double seconds, std::function<void()> fn) {
  auto handle = After(owner, seconds, std::move(fn));
  handle.mState->interval = std::max(seconds, 1e-6);
  return handle;
}

void Scheduler::Step(double dt) {
  auto& t = Get();
  t.now += std::max(0.0, dt);
  const double now = t.now;
  // The timers due now, in due order; timers added while running wait for
  // the next step.
  std::vector<std::shared_ptr<TimerHandle::State>> due;
  for (auto& s : t.list)
    if (!s->cancelled && !s->done && s->due <= now + kEpsilon) due.push_back(s);
  std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) {
    return a->due != b->due ? a->due < b->due : a->order < b->order;
  });
  for (auto& s : due) {
    if (s->cancelled || s->done) continue;
    if (IsExpired(s->owner)) {
      s->done = true;
      continue;
    }
    if (s->interval > 0) {
      // Once per frame at most; a long frame does not replay missed ticks.
      s->due += s->interval;
      if (s->due <= now + kEpsilon) s->due = now + s->interval;
      auto fn = s->fn;
      if (fn) fn();
    } else {
      s->done = true;
      auto fn = std::move(s->fn);
      if (fn) fn();
    }
  }
  std::erase_if(t.list, [](auto& s) { return s->cancelled || s->done || IsExpired(s->owner); });
}

std::size_t Scheduler::Count() {
  auto& t = Get();
  return std::count_if(t.list.begin(), t.list.end(),
                       [](auto& s) { return !s->cancelled && !s->done && !IsExpired(s->owner); });
}

void Scheduler::Reset() {
  auto& t = Get();
  for (auto& s : t.list) s->cancelled = true;
  t.list.clear();
  t.now = 0.0;
}

}  // namespace engine
