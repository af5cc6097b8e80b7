#pragma once

#include <array>
#include <map>
#include <string>

namespace vexilora {

// The one way screens report player actions to the analytics service. Has no
// state; each reporting controller makes its own.
class AppLog {
 public:
  enum Types {
    TapRanking = 0,
    Tap = 1,
    DidReceiveDailyHeartGift = 2,
  };

  // Event names sent, indexed by type.
  static constexpr std::array<const char*, 3> typeLabels = {
      "tap_ranking",
      "tap",
      "did_receive_daily_heart_gift",
  };

  AppLog() = default;

  // Sends one event named after `type` with `parameters`; returns at once and
  // never fails visibly.
  void logType(Types type, const std::map<std::string, std::string>& parameters) const;
};

}  // namespace vexilora
