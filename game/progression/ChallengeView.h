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

// The challenge panel of the pre-play screen (template "ChallengeView"): the
// current goal of the daily or the weekly ladder and a star for every step
// already completed (3 daily, 10 weekly).
//
// Parts (props may name other paths): "Base" (the daily look, its stars
// "Base/Stars/Star1" … "Star3"), "WeekBase" (the weekly look, its stars
// "WeekBase/Stars/Star1" … "Star10"), "ChallengeText".
class ChallengeView : public engine::Behaviour {
 public:
  static constexpr int STAR_NUM = 3;
  static constexpr int WEEK_STAR_NUM = 10;
  static constexpr const char* NETWORK_ERROR_TEXT = "ネットエラー";

  void OnLoad() override;

  // Shows the weekly look for the weekly challenge, the daily look otherwise.
  void SetupUI(bool isWeekChallenge);
  // The goal's text, and star i shown exactly when i < currentStepNum.
  void UpdateUI(bool isWeekChallenge, const std::string& currentChallengeText,
                std::int32_t currentStepNum);
  void NetworkErrorUI();

  engine::Node* baseObj = nullptr;
  engine::Node* weekBaseObj = nullptr;
  engine::Text* challengeText = nullptr;
  std::vector<engine::Node*> starImages;
  std::vector<engine::Node*> weekStarImages;
};

}  // namespace vexilora
