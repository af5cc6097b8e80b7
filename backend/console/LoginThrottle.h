#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace vexilora::backend {

// Slows guessing at the console's token: after a failed try from an address,
// that address may try again only after a wait that doubles with each
// further failure (1 s, 2 s, 4 s ... up to kLongestWait). A try within the
// wait is refused at once, so that nobody's request holds a server thread
// while it waits. A success clears the address.
class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kLongestWait = std::chrono::seconds(300);
  // Addresses remembered at most; past it, those whose wait is over go first.
  static constexpr std::size_t kMaxAddresses = 10000;

  // How long the address must still wait before its next try; zero: it may try now.
  std::chrono::seconds Wait(const std::string& address, Clock::time_point now = Clock::now());
  void Failed(const std::string& address, Clock::time_point now = Clock::now());
  void Succeeded(const std::string& address);

 private:
  struct Entry {
    int failures = 0;
    Clock::time_point next{};
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace vexilora::backend
