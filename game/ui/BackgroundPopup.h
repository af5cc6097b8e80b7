#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class FadeAnimation;
class PopupAnimation;

// A message with one button over a dimmed background that fades in and out
// with it (template "ClosePopup"). The closed callback runs once the panel
// has shrunk away, then the dialog is destroyed.
//
// Parts (props may name other paths): the panel "Panel" with its
// PopupAnimation, the background "Background" with its FadeAnimation, the
// message "Panel/TitleText" and the button "Panel/Button".
class BackgroundPopup : public engine::Behaviour {
 public:
  PopupAnimation* popupAnim = nullptr;
  FadeAnimation* bgImageAnim = nullptr;
  engine::Text* titleText = nullptr;
  engine::Node* button = nullptr;
  std::function<void()> onPopupClosed;

  void OnLoad() override;

  // As YesPopup::Open, fading the background in at the same moment.
  void Open(engine::Node& parent, const std::string& title, std::function<void()> onOpened,
            std::function<void()> onClosed);
  // Fades the background out and closes the panel together; when the panel
  // has closed, runs onPopupClosed and destroys the dialog. Only the first
  // call closes.
  void Close();

  bool closing() const { return mClosing; }

 private:
  bool mClosing = false;
};

}  // namespace vexilora
