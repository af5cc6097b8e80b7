#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vexilora::backend {

// What this server answered lately, per endpoint, for the console's health
// view: requests per second over the last minute and the 99th percentile of
// the time taken over the last kKept answers. Each endpoint has a lock of its
// own, so recording one answer is a short step beside other endpoints'.
class RequestStats {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kKept = 4096;
  static constexpr int kWindowSeconds = 60;

  // names: the endpoints counted one by one; every other path counts under "other".
  explicit RequestStats(const std::vector<std::string>& names);

  // The slot an endpoint counts in ("other" for a name not given), found once
  // so that recording an answer looks nothing up.
  std::size_t Slot(const std::string& name) const;
  void Record(std::size_t slot, std::chrono::microseconds took, Clock::time_point now = Clock::now());

  struct Figures {
    std::string name;
    std::int64_t total = 0;          // since the server started
    double perSecond = 0;            // over the last minute
    std::int64_t p99Micros = 0;      // of the last kKept answers
    std::int64_t slowestMicros = 0;  // of the same
  };
  // Every endpoint that has answered at least once, in the order of names.
  std::vector<Figures> Snapshot(Clock::time_point now = Clock::now());

 private:
  struct Endpoint {
    std::string name;
    std::mutex mutex;
    std::int64_t total = 0;
    std::vector<std::int64_t> took;  // a ring of kKept
    std::size_t next = 0;
    // Counts per second of the last minute, by second since the start.
    std::array<std::int64_t, kWindowSeconds> perSecond{};
    std::array<std::int64_t, kWindowSeconds> secondOf{};
  };
  Clock::time_point start_ = Clock::now();
  std::vector<std::unique_ptr<Endpoint>> endpoints_;
  std::map<std::string, std::size_t> byName_;  // never changed after the constructor
};

}  // namespace vexilora::backend
