#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/media/AudioSource.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace vexilora {

class FadeAnimation;
class PopupAnimation;

// The reward popup of the results screen (template "BonusScreen", placed
// hidden in the scene): a finished challenge step, or the reward of a
// level-up. It opens with the popup animation over a dimmed background and
// takes taps once it has opened; done reports the shown reward to the
// screen, which pays it and closes the popup.
//
// Parts: "Background" (FadeAnimation), "Popup" (PopupAnimation) with
// "Popup/BaseImage", "Popup/TitleImage", "Popup/BonusImage" and
// "Popup/DoneButton". Clip: prop "bonusClip".
class BonusScreen : public engine::Behaviour {
 public:
  enum class BonusType : std::int32_t { Challenge = 0, Levelup = 1 };

  // Reward picture number of each weekly step.
  static constexpr std::array<int, 10> WEEKLY_BONUS_PICTURES = {1, 2, 2, 2, 3, 4, 4, 5, 5, 6};
  static constexpr const char* DEFAULT_BONUS_SPRITE = "challengeBonusScreen/challenge_bonus1";

  void OnLoad() override;

  void ScreenStart(BonusType type, bool isWeekChallenge, int bonusId);
  // Fades out and shrinks the popup, then calls onDidExit(type) and hides.
  void ScreenExit();
  void EableUI(bool enable);

  // The pictures of each case.
  static std::string BaseSprite(BonusType type);
  static std::string TitleSprite(BonusType type);
  static std::string BonusSprite(BonusType type, bool isWeekChallenge, int bonusId);

  // Shown from ScreenStart until its close has finished.
  bool IsShown() const;

  std::function<void(BonusType)> onDidExit;
  std::function<void(BonusType)> onTapDone;
  FadeAnimation* bgImageAnim = nullptr;
  PopupAnimation* popupAnim = nullptr;
  engine::Image* baseImage = nullptr;
  engine::Image* titleImage = nullptr;
  engine::Image* bonusImage = nullptr;
  engine::Node* doneButton = nullptr;
  engine::AudioClip bonusClip;
  BonusType type = BonusType::Challenge;
  int bonusId = 0;

 private:
  void DidTapDone();
  bool mClosing = false;
};

}  // namespace vexilora
