/*
 * Holds back overlays while the no-network notice is visible and opens them when it closes. Find
 * must come before ConnectNotice, which hooks the close action that empties the waiting list.
 * Callers pass an opener to AfterNetworkNotice, or a title to OpenYesPopup, which uses the same
 * path.
 */
#include "game/screens/top/TopOverlays.h"

#include <utility>

#include "game/common/ViewHelpers.h"
#include "game/server/InternetAccess.h"
#include "game/ui/NetworkPopup.h"
#include "game/ui/Popup.h"

namespace vexilora {

void TopOverlays::Find(engine::Node& canvas) {
  mCanvas = &canvas;
  mNetworkPopup = views::BehaviourAt<NetworkPopup>(canvas, "NetworkPopup");
}

void TopOverlays::ConnectNotice() {
  if (!mNetworkPopup) return;
  mNetworkPopup->onClosed = [this] {
    // Taken out first: an overlay opened here that has to wait again goes
    // on a fresh list.
    auto waiting = std::move(mWaiting);
    mWaiting.clear();
    for (auto& open : waiting) open();
  };
}

void TopOverlays::ShowNoticeWhenOffline() {
  if (InternetAccess::NotActive() && mNetworkPopup) mNetworkPopup->Show();
}

void TopOverlays::AfterNetworkNotice(std::function<void()> open) {
  // Without a notice in the layout nothing would ever empty the list, so the opener runs at once.
  if (mNetworkPopup && mNetworkPopup->IsShown())
    mWaiting.push_back(std::move(open));
  else
    open();
}

void TopOverlays::OpenYesPopup(const std::string& title, std::function<void()> onClosed) {
  // The lambda is mutable because it moves onClosed on into the popup, so each opener is meant to
  // run once.
  AfterNetworkNotice([this, title, onClosed = std::move(onClosed)]() mutable {
    if (mCanvas) Popup::OpenYesPopup(*mCanvas, title, std::move(onClosed));
  });
}

}  // namespace vexilora
