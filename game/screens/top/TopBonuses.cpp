/*
 * Hands out the login bonus and the daily heart gift for a given server time. Load and Find must
 * run before Offer, which needs the bonus records and the stamp card. Both bonuses show themselves
 * through TopOverlays, so a visible no-network notice delays them, but the heart gift itself is
 * granted without waiting.
 */
#include "game/screens/top/TopBonuses.h"

#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"
#include "game/common/ViewHelpers.h"
#include "game/progression/DailyHeartGiftPopupPresenter.h"
#include "game/progression/LoginBonusScreen.h"
#include "game/progression/UserModel.h"
#include "game/screens/top/TopOverlays.h"

namespace vexilora {

TopBonuses::TopBonuses(const engine::Behaviour& screen, UserModel& userModel, TopOverlays& overlays)
    : mScreen(screen), mUserModel(userModel), mOverlays(overlays) {}

void TopBonuses::Load() {
  loginBonusModel.Load();
  dailyHeartGiftModel.Load();
}

void TopBonuses::Find(engine::Node& root) {
  mLoginBonusScreen = views::BehaviourAt<LoginBonusScreen>(root, "LoginBonusScreen");
}

void TopBonuses::OnLoginBonusClosed(std::function<void()> onClosed) {
  if (!mLoginBonusScreen) return;
  const engine::LifeToken token = mScreen.Token();
  // The callback usually works on the screen, so it is dropped once the screen's token has
  // expired.
  mLoginBonusScreen->onExitComplete = [token, onClosed = std::move(onClosed)] {
    if (!engine::IsExpired(token)) onClosed();
  };
}

void TopBonuses::Offer(const std::string& now) {
  // The card is tested here because the opener below may run much later and uses the pointer
  // without another test.
  if (loginBonusModel.CanGetBonus(now) && mLoginBonusScreen)
    mOverlays.AfterNetworkNotice([this] { mLoginBonusScreen->ScreenStart(loginBonusModel.Entity()); });

  // Grant changes the player's record at once; only the popup that tells of it can be held back.
  if (dailyHeartGiftModel.Grant(now, mUserModel)) AnnounceDailyHeartGift();
}

void TopBonuses::AnnounceDailyHeartGift() {
  mOverlays.AfterNetworkNotice([this] {
    engine::Scheduler::After(mScreen.Token(), HEART_GIFT_POPUP_DELAY, [this] {
      // The canvas is fetched when the delay ends, and without one the popup is skipped.
      if (engine::Node* canvas = mOverlays.canvas()) DailyHeartGiftPopupPresenter::Show(*canvas);
    });
  });
  mAppLog.logType(AppLog::DidReceiveDailyHeartGift, {{"bonus", "login"}});
}

}  // namespace vexilora
