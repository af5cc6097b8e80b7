#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Clock.h"

namespace engine {
class Behaviour;
}  // namespace engine

namespace vexilora {

class NetworUtils;
class TopOverlays;
class UserModel;
struct CheckUpdateResponseData;

// The once-a-day update check of the top screen: the player's ad-free
// period from the server's clock, a newer app announced (every visit asks
// again until it is installed), the server's quiz-set number, the release
// flag, and, once the day's check passed, the day's bonuses.
class UpdateCheck {
 public:
  struct Hooks {
    // The release flag was newly set: texts that depend on it change.
    std::function<void()> onAppReleased;
    // The check passed; `now` is the server's date-time.
    std::function<void(const std::string& now)> onBonusesDue;
  };

  UpdateCheck(const engine::Behaviour& screen, UserModel& userModel, NetworUtils& networkUtils,
              TopOverlays& overlays, Hooks hooks);

  // A version text as one integer: the part at position i of n parts times
  // 10^(n - 1 - i) (the power in single precision, cut to an integer), summed.
  // "1.2.3" gives 123. Throws ResponseError when a part is not a number.
  static std::int32_t VersionNumber(const std::string& version);
  // The app's own version text (a build setting).
  static std::string AppVersion();
  // Whether an update check passed on the local calendar day of `now`.
  static bool IsUpdateCheckedToday(engine::LocalDateTime now);

  // Checks unless a check passed today already.
  void CheckIfDue();
  void CheckUpdate();

  // The quiz-set number of the server's last answer this visit (0 before).
  std::int32_t ServerQuizUpdateId() const { return mServerQuizUpdateId; }

 private:
  void OnCheckUpdate(const CheckUpdateResponseData& answer);

  const engine::Behaviour& mScreen;
  UserModel& mUserModel;
  NetworUtils& mNetworkUtils;
  TopOverlays& mOverlays;
  Hooks mHooks;
  std::int32_t mServerQuizUpdateId = 0;
};

}  // namespace vexilora
