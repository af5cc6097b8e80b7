#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace vexilora {

// The hearts held, with the recovery countdown next to them (template
// "HeartCountView", used by the pre-play and the game-over screens). Five
// heart pictures over five empty slots; picture i is shown while the player
// holds more than i hearts. The count text is the countdown ("mm:ss", or
// "初期化中" before the server's time is known), or "+" and the hearts above
// five once five or more are held. The view's button opens the heart
// exchange (wired by the screen).
//
// Parts (props may name other paths): "Hearts/Heart1" … "Hearts/Heart5",
// "CountText", "Button".
class HeartCountView : public engine::Behaviour {
 public:
  static constexpr int HEART_IMAGE_NUM = 5;

  void OnLoad() override;

  void UpdateItems(std::int32_t heartNum, const std::string& remainingTimeStr);
  // Hides the hearts, the count text and the button.
  void HideItems();

  // The count text for `heartNum` hearts: "+N" above four, else the countdown.
  static std::string CountText(std::int32_t heartNum, const std::string& remainingTimeStr);

  std::vector<engine::Node*> heartImages;
  engine::Text* countText = nullptr;
  engine::Node* countTextObj = nullptr;
  engine::Node* button = nullptr;
};

}  // namespace vexilora
