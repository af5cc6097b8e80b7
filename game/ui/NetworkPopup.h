#pragma once

#include <functional>

#include "engine/core/Behaviour.h"

namespace engine {
class Node;
}

namespace vexilora {

// The notice a screen shows when the device has no internet connection. It
// is part of the screen's layout, hidden until the screen calls Show(); its
// one button hides it again. The template "NetworkPopup" gives a ready-made
// notice; a screen may word it itself with the prop "message" (put into
// "Panel/MessageText", or the label the prop "messageText" names):
//   {"name": "NetworkPopup", "template": "NetworkPopup",
//    "behaviours": [{"type": "NetworkPopup", "props": {"message": "..."}}]}
// or lay out its own notice, whose button is "Panel/Button", the one the
// prop "button" names, or else the first button inside the notice.
class NetworkPopup : public engine::Behaviour {
 public:
  void OnLoad() override;

  // Shows the notice, its "Panel" popping in and its "Background" fading in
  // (activating the node alone shows it at once).
  void Show();
  // Bound to the notice's button: hides the notice, then runs onClosed.
  void OnButtonClicked();
  // Whether the notice is up.
  bool IsShown() const;

  // Run each time the player closes the notice (absent: nothing).
  std::function<void()> onClosed;

  // The bound button (null on a second NetworkPopup of the same node).
  engine::Node* button() const { return mButton; }

 private:
  engine::Node* mButton = nullptr;
};

}  // namespace vexilora
