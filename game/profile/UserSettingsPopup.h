#pragma once

#include <functional>

#include "game/profile/UserSettingsForm.h"

namespace engine {
class Node;
}

namespace vexilora {

class FadeAnimation;
class PopupAnimation;

// The user settings dialog (template "UserSettingsPopup"): nickname, own
// icon and the favourite member's icon, as UserSettingsForm describes, in a
// panel that opens and closes with the dialogs' animation.
//
// Parts (props may name other paths): the panel "Panel" with its
// PopupAnimation and the form's parts below it, the close button
// "Panel/CloseButton", and an optional dimmed "Background" with a
// FadeAnimation.
class UserSettingsPopup : public UserSettingsForm {
 public:
  static constexpr const char* TEMPLATE = "UserSettingsPopup";

  void OnLoad() override;

  // Attaches under `parent`, keeps `onClosed`, plays the open animation;
  // `onOpened` runs when it ends.
  void Open(engine::Node& parent, std::function<void()> onOpened, std::function<void()> onClosed);
  // Plays the close animation, then runs onPopupClosed and destroys the
  // dialog. Only the first call closes.
  void Close();


  engine::Node* button = nullptr;
  PopupAnimation* viewAnim = nullptr;
  std::function<void()> onPopupClosed;

 protected:
  // The nickname dialog and the messages open over the dialog itself.
  engine::Node& DialogParent() override { return node(); }

 private:
  FadeAnimation* mBackgroundAnim = nullptr;
  bool mClosing = false;
};

}  // namespace vexilora
