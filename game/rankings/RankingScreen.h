#pragma once

#include "engine/core/Behaviour.h"
#include "game/server/NetworUtils.h"

namespace engine {
class Node;
}  // namespace engine

namespace vexilora {

class NetworkPopup;

// What every ranking screen does alike: it starts the ranking music and
// shows the no-network notice while there is no connection, then loads its
// contents; its back button and the back key both leave by
// OnBackButtonClicked.
//
// Layout parts (props may name other paths): "NetworkPopup" (prop
// "networkPopup") and "TitleBar/BackButton" (prop "backButton").
class RankingScreen : public engine::Behaviour {
 public:
  void OnStart() final;
  void OnBackKey() final;

  virtual void OnBackButtonClicked() = 0;

 protected:
  // Finds the notice and the back button under `root` and connects the button.
  void FindNoticeAndBack(engine::Node& root);
  // The screen's own start, after the music and the notice.
  virtual void OnScreenStart() = 0;
  // Back to the top screen, with the "off" sound.
  static void BackToTop();

  NetworkPopup* networkPopup = nullptr;
  engine::Node* backButton = nullptr;
  NetworUtils networkUtils;
};

}  // namespace vexilora
