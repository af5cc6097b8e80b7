#include "backend/console/LoginThrottle.h"

#include <algorithm>

namespace vexilora::backend {

std::chrono::seconds LoginThrottle::Wait(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(address);
  if (it == entries_.end() || it->second.next <= now) return std::chrono::seconds(0);
  // Rounded up: a client told to wait 0 s would try again too early.
  return std::chrono::ceil<std::chrono::seconds>(it->second.next - now);
}

void LoginThrottle::Failed(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (entries_.size() >= kMaxAddresses && !entries_.count(address)) {
    for (auto it = entries_.begin(); it != entries_.end();) {
      it = it->second.next <= now ? entries_.erase(it) : std::next(it);
    }
    // Still full of addresses that wait: one of them (the first by address) gives way.
    if (entries_.size() >= kMaxAddresses) entries_.erase(entries_.begin());
  }
  Entry& e = entries_[address];
  e.failures = std::min(e.failures + 1, 30);
  const auto wait =
      std::min<std::chrono::seconds>(std::chrono::seconds(1LL << std::min(e.failures - 1, 9)), kLongestWait);
  e.next = now + wait;
}

void LoginThrottle::Succeeded(const std::string& address) {
  std::lock_guard lock(mutex_);
  entries_.erase(address);
}

}  // namespace vexilora::backend
