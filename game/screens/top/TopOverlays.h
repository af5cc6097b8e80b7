#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Node;
}  // namespace engine

namespace vexilora {

class NetworkPopup;

// The overlays of the top screen and the no-network notice they wait for:
// an overlay asked for while the notice is up opens once the player has
// closed it (in the order asked), so that the notice is never buried under
// the bonuses or dialogs that arrive with it.
class TopOverlays {
 public:
  // Dialogs open on `canvas`, the screen's root; the notice is its child
  // "NetworkPopup" (without one, nothing waits).
  void Find(engine::Node& canvas);
  // Takes over the notice's close action: the waiting overlays open then.
  void ConnectNotice();
  // Shows the notice while there is no connection.
  void ShowNoticeWhenOffline();
  // Opens at once, or once the player has closed the notice.
  void AfterNetworkNotice(std::function<void()> open);
  // A one-button dialog, after the notice.
  void OpenYesPopup(const std::string& title, std::function<void()> onClosed = nullptr);

  engine::Node* canvas() const { return mCanvas; }

 private:
  engine::Node* mCanvas = nullptr;
  NetworkPopup* mNetworkPopup = nullptr;
  std::vector<std::function<void()>> mWaiting;
};

}  // namespace vexilora
