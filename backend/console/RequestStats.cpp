/*
 * Collects counts and timings for each endpoint and turns them into figures on request. The
 * constructor fixes the slots, Slot gives a caller its index, Record writes one answer into that
 * slot, and Snapshot reads them all. The slot table stays as built, so only an endpoint's own
 * numbers need its lock.
 */
#include "backend/console/RequestStats.h"

#include <algorithm>

namespace vexilora::backend {

RequestStats::RequestStats(const std::vector<std::string>& names) {
  auto add = [this](const std::string& name) {
    byName_[name] = endpoints_.size();
    endpoints_.push_back(std::make_unique<Endpoint>());
    endpoints_.back()->name = name;
  };
  for (const auto& name : names) add(name);
  if (!byName_.count("other")) add("other");
}

std::size_t RequestStats::Slot(const std::string& name) const {
  const auto it = byName_.find(name);
  return it != byName_.end() ? it->second : byName_.at("other");
}

void RequestStats::Record(std::size_t slot, std::chrono::microseconds took, Clock::time_point now) {
  Endpoint& e = *endpoints_.at(slot);
  const auto second = std::chrono::duration_cast<std::chrono::seconds>(now - start_).count();
  std::lock_guard lock(e.mutex);
  ++e.total;
  if (e.took.size() < kKept) {
    e.took.push_back(took.count());
  } else {
    e.took[e.next] = took.count();
    e.next = (e.next + 1) % kKept;
  }
  // Second 125 goes to bucket 5, which may still hold second 65; the stamp in secondOf tells them
  // apart, and a stale count restarts at zero.
  const auto bucket = static_cast<std::size_t>(second % kWindowSeconds);
  if (e.secondOf[bucket] != second) {
    e.secondOf[bucket] = second;
    e.perSecond[bucket] = 0;
  }
  ++e.perSecond[bucket];
}

std::vector<RequestStats::Figures> RequestStats::Snapshot(Clock::time_point now) {
  const auto second = std::chrono::duration_cast<std::chrono::seconds>(now - start_).count();
  std::vector<Figures> out;
  for (const auto& e : endpoints_) {
    Figures f;
    f.name = e->name;
    std::vector<std::int64_t> took;
    std::int64_t lastMinute = 0;
    {
      // Only the adding up and copying happen under the lock; the selection below reorders the
      // copy and does not hold up Record.
      std::lock_guard lock(e->mutex);
      if (e->total == 0) continue;
      f.total = e->total;
      took = e->took;
      for (std::size_t i = 0; i < kWindowSeconds; ++i) {
        // The current second is still filling; the minute is the 60 before it.
        const auto age = second - e->secondOf[i];
        if (age >= 1 && age <= kWindowSeconds) lastMinute += e->perSecond[i];
      }
    }
    f.perSecond = static_cast<double>(lastMinute) / kWindowSeconds;
    // The division rounds 99% up: 200 answers give 19899 / 100 - 1 = 197, the 198th smallest, and
    // one answer gives 0. Endpoints without answers were skipped above; an empty list would make
    // the rank wrap.
    const std::size_t rank = (took.size() * 99 + 99) / 100 - 1;  // the nearest-rank 99th percentile
    std::nth_element(took.begin(), took.begin() + static_cast<std::ptrdiff_t>(rank), took.end());
    f.p99Micros = took[rank];
    f.slowestMicros = *std::max_element(took.begin(), took.end());
    out.push_back(f);
  }
  return out;
}

}  // namespace vexilora::backend
