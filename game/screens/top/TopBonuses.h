#pragma once

#include <functional>
#include <string>

#include "game/progression/DailyHeartGiftModel.h"
#include "game/progression/LoginBonusModel.h"
#include "game/ui/AppLog.h"

namespace engine {
class Behaviour;
class Node;
}  // namespace engine

namespace vexilora {

class LoginBonusScreen;
class TopOverlays;
class UserModel;

// The day's bonuses offered on the top screen once the update check passed:
// the login bonus stamp card and the daily heart gift, each after the
// no-network notice.
class TopBonuses {
 public:
  // Seconds between granting the heart gift and showing its popup.
  static constexpr double HEART_GIFT_POPUP_DELAY = 0.1;

  TopBonuses(const engine::Behaviour& screen, UserModel& userModel, TopOverlays& overlays);

  // Reads the two bonus records.
  void Load();
  // The stamp card is the child "LoginBonusScreen" of `root` (optional).
  void Find(engine::Node& root);
  // `onClosed` runs when the stamp card has gone, while the screen is shown.
  void OnLoginBonusClosed(std::function<void()> onClosed);
  // Offers what is due at the server's date-time `now`.
  void Offer(const std::string& now);

 private:
  // The log entry now, the popup HEART_GIFT_POPUP_DELAY later.
  void AnnounceDailyHeartGift();

  const engine::Behaviour& mScreen;
  UserModel& mUserModel;
  TopOverlays& mOverlays;
  LoginBonusModel loginBonusModel;
  DailyHeartGiftModel dailyHeartGiftModel;
  LoginBonusScreen* mLoginBonusScreen = nullptr;
  AppLog mAppLog;
};

}  // namespace vexilora
