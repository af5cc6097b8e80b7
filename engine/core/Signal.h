#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// A list of handlers called in the order they were connected. Handlers may
// connect or disconnect others while the signal is being emitted: a handler
// connected during an emit first runs on the next emit, one disconnected
// during an emit is not called any more.
template <typename... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = int;

  Id Connect(Handler fn) {
    const Id id = ++mNextId;
    mSlots.push_back(std::make_shared<Slot>(Slot{id, std::move(fn), true}));
    return id;
  }
  void Disconnect(Id id) {
    for (auto& s : mSlots)
      if (s->id == id) s->live = false;
    Compact();
  }
  void DisconnectAll() {
    for (auto& s : mSlots) s->live = false;
    Compact();
  }
  bool Empty() const {
    for (auto& s : mSlots)
      if (s->live) return false;
    return true;
  }

  void Emit(Args... args) {
    auto copy = mSlots;
    ++mEmitting;
    for (auto& s : copy)
      if (s->live && s->fn) s->fn(args...);
    --mEmitting;
    Compact();
  }

 private:
  struct Slot {
    Id id;
    Handler fn;
    bool live;
  };
  void Compact() {
    if (mEmitting) return;
    std::erase_if(mSlots, [](const std::shared_ptr<Slot>& s) { return !s->live; });
  }
  std::vector<std::shared_ptr<Slot>> mSlots;
  Id mNextId = 0;
  int mEmitting = 0;
};

}  // namespace engine
