#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/media/AudioSource.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class FadeAnimation;
class PopupAnimation;

// Announces the daily heart gift (template "DailyHeartGiftPopup"); the
// hearts were added before it opened. Its picture and text are the
// layout's. Parts as the login bonus popup: "Background", "Panel",
// "Panel/BonusImage", "Panel/BonusText", "Panel/DoneButton"; clip
// "bonusClip" (default "sounds/bonus").
class DailyHeartGiftPopupPresenter : public engine::Behaviour {
 public:
  static constexpr const char* TEMPLATE = "DailyHeartGiftPopup";

  // Creates the popup under `parent` and starts it.
  static engine::Node& Show(engine::Node& parent);

  void OnLoad() override;
  void ScreenStart();
  // Fades out and closes; then calls onExitComplete and destroys the popup.
  void ScreenExit();

  engine::Node* bonusImage = nullptr;
  engine::Text* bonusText = nullptr;
  engine::Node* doneButton = nullptr;
  std::function<void()> onExitComplete;
  FadeAnimation* bgImageAnim = nullptr;
  PopupAnimation* popupAnim = nullptr;
  engine::AudioClip bonusClip;

 private:
  bool mExiting = false;
};

}  // namespace vexilora
