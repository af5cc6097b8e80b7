#pragma once

#include <map>
#include <string>

namespace vexilora {

// The local analytics service: each event becomes one JSON line
// {"time":…,"event":…,"parameters":{…}} appended to "analytics.jsonl" in the
// data directory, and is echoed to the debug log. Sending never fails
// visibly: a sink that cannot be written is logged and skipped.
class AnalyticsClient {
 public:
  static AnalyticsClient& Shared();

  void SendEvent(const std::string& eventName,
                 const std::map<std::string, std::string>& parameters);

  // Off: events are dropped (the service is not configured).
  void SetEnabled(bool enabled) { mEnabled = enabled; }
  bool IsEnabled() const { return mEnabled; }

  // Back to the start-of-process state (enabled).
  void Reset() { mEnabled = true; }

  // The file the events go to.
  static std::string LogPath();

 private:
  bool mEnabled = true;
};

}  // namespace vexilora
