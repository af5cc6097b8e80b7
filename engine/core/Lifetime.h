#pragma once

#include <memory>

namespace engine {

// A weak handle on something that can die: a behaviour, a node, a screen.
// Work bound to a handle (timers, tweens, queued continuations) is dropped
// once the owner it names has been destroyed.
using LifeToken = std::weak_ptr<const void>;

// Held by an owner; its tokens expire when the owner (and with it this
// object) is destroyed, or when Reset() is called.
class Lifetime {
 public:
  Lifetime() : mAlive(std::make_shared<char>(0)) {}
  Lifetime(const Lifetime&) : Lifetime() {}
  Lifetime& operator=(const Lifetime&) { return *this; }

  LifeToken Token() const { return mAlive; }
  void Reset() { mAlive = std::make_shared<char>(0); }

 private:
  std::shared_ptr<const void> mAlive;
};

// True when the token was bound to an owner that is gone. A token that was
// never bound (default-constructed) is not expired: unbound work always runs.
inline bool IsExpired(const LifeToken& token) {
  const LifeToken empty;
  const bool bound = token.owner_before(empty) || empty.owner_before(token);
  return bound && token.expired();
}

}  // namespace engine
