#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/media/AudioSource.h"

namespace engine {
class Node;
}

namespace vexilora {

class FadeAnimation;
class PopupAnimation;

// A notice with Yes and No and an optional close button, with its own
// wording, over a dimmed background (templates "NoCoinPopup",
// "NoHeartPopup", "NoGemPopup"). Hidden until ScreenStart. Yes and No run
// their tap callback at once and then close the dialog; after the close
// animation the matching exit callback runs. The close button closes it with
// no callback at all.
//
// Parts (props may name other paths): "Panel/YesButton", "Panel/NoButton",
// "Panel/CloseButton" (optional), the background "Background" with its
// FadeAnimation, the panel "Panel" with its PopupAnimation; props
// "openClip" and "closeClip" name the sounds (sounds/popup_open and
// sounds/popup_close by default).
class TwoButtonPopup : public engine::Behaviour {
 public:
  engine::Node* yesButton = nullptr;
  engine::Node* noButton = nullptr;
  engine::Node* closeButton = nullptr;
  std::function<void()> onDidExitYes;
  std::function<void()> onDidExitNo;
  std::function<void()> onDidTapYes;
  std::function<void()> onDidTapNo;
  FadeAnimation* bgImageAnim = nullptr;
  PopupAnimation* popupAnim = nullptr;
  engine::AudioClip openClip;
  engine::AudioClip closeClip;
  // Which button closed the dialog.
  bool isTapYes = true;

  void OnLoad() override;

  // Shows the dialog, plays openClip and opens the panel and the background.
  void ScreenStart();
  // Plays closeClip, fades the background out and closes the panel; then
  // runs onDidExitYes when isTapYes, else onDidExitNo, hides and destroys
  // the dialog. Only the first ScreenExit or Close closes.
  void ScreenExit();
  // As ScreenExit, without any exit callback.
  void Close();

  bool closing() const { return mClosing; }

 private:
  void Tap(bool yes);
  void Exit(bool runExitCallback);

  bool mClosing = false;
};

}  // namespace vexilora
