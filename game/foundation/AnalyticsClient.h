#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vexilora {

// The local analytics service: each event becomes one JSON line
// {"time":…,"event":…,"parameters":{…}} appended to "analytics.jsonl" in the
// data directory, and is echoed to the debug log. A line that would take the
// file past MAX_LOG_BYTES first renames it to "analytics.1.jsonl", replacing
// the older one, so the two files never hold much more than twice that.
// Sending never fails visibly: a sink that cannot be written is logged and
// skipped.
class AnalyticsClient {
 public:
  static constexpr std::uintmax_t MAX_LOG_BYTES = 1024 * 1024;

  static AnalyticsClient& Shared();

  void SendEvent(const std::string& eventName,
                 const std::map<std::string, std::string>& parameters);

  // Off: events are dropped (the service is not configured).
  void SetEnabled(bool enabled) { mEnabled = enabled; }
  bool IsEnabled() const { return mEnabled; }

  // Back to the start-of-process state (enabled).
  void Reset() { mEnabled = true; }

  // The file the events go to, and the one it becomes when full.
  static std::string LogPath();
  static std::string OldLogPath();

 private:
  bool mEnabled = true;
};

}  // namespace vexilora
