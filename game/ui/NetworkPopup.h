#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class Node;
}

namespace vexilora {

// The notice a screen shows when the device has no internet connection. It
// is part of the screen's layout, hidden until the screen calls Show(); its
// one button hides it again. The template "NetworkPopup" gives a ready-made
// notice; a screen may word it itself with the props "message" (the text
// put into "Panel/MessageText") or lay out its own notice and name its
// button with the prop "button" (default "Panel/Button", else the first
// button inside the notice).
class NetworkPopup : public engine::Behaviour {
 public:
  void OnLoad() override;

  // Shows the notice, its "Panel" popping in and its "Background" fading in
  // (activating the node alone shows it at once).
  void Show();
  // Bound to the notice's button: hides the notice.
  void OnButtonClicked();

  engine::Node* button() const { return mButton; }

 private:
  engine::Node* mButton = nullptr;
};

}  // namespace vexilora
