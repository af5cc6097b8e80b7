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
// five once five or more are held. The caption over the countdown ("次の回復
// まで") is shown only while the count text is a countdown; without it the
// "+N" sits in the middle of the space the two share. The view's button
// opens the heart exchange (wired by the screen).
//
// Parts (props may name other paths): "Hearts/Heart1" … "Hearts/Heart5",
// "CountText", "Caption", "Button".
class HeartCountView : public engine::Behaviour {
 public:
  static constexpr int HEART_IMAGE_NUM = 5;

  void OnLoad() override;

  void UpdateItems(std::int32_t heartNum, const std::string& remainingTimeStr);
  // Hides the hearts, the count text and the button.
  void HideItems();

  // The count text for `heartNum` hearts: "+N" above four, else the countdown.
  static std::string CountText(std::int32_t heartNum, const std::string& remainingTimeStr);
  // Whether the count text for `heartNum` hearts is the countdown.
  static bool ShowsCountdown(std::int32_t heartNum) { return heartNum <= 4; }

  std::vector<engine::Node*> heartImages;
  engine::Text* countText = nullptr;
  engine::Node* countTextObj = nullptr;
  engine::Node* caption = nullptr;
  engine::Node* button = nullptr;

 private:
  // Where the count text sits under the caption, and where it sits alone.
  float mCountTextY = 0.0f;
  float mCountTextAloneY = 0.0f;
};

}  // namespace vexilora
