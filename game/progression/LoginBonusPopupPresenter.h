#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/media/AudioSource.h"
#include "game/progression/LoginBonusModel.h"
#include "game/progression/UserModel.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class FadeAnimation;
class PopupAnimation;

// The day's login reward (template "LoginBonusPopup"): its picture and
// text; done pays the reward, moves the card on a day and closes.
//
// Parts: "Background" (FadeAnimation), "Panel" (PopupAnimation) with
// "Panel/BonusImage", "Panel/BonusText" and "Panel/DoneButton". Clip: props
// "bonusClip" (default "sounds/bonus").
class LoginBonusPopupPresenter : public engine::Behaviour {
 public:
  static constexpr const char* TEMPLATE = "LoginBonusPopup";
  static constexpr const char* IMAGE_FOLDER = "images/login/";

  // Creates the popup under `parent` and starts it; the caller takes the
  // presenter from the returned node.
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
  UserModel userModel;
  LoginBonusModel loginBonusModel;

 private:
  void DidTapDone();
  bool mExiting = false;
};

}  // namespace vexilora
