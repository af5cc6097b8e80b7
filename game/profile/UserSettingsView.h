#pragma once

#include "game/profile/UserSettingsForm.h"

namespace vexilora {

// The user settings panel placed in the profile screen: nickname, own icon
// and the favourite member's icon, as UserSettingsForm describes. It lives
// with its screen; it is never opened or closed.
class UserSettingsView : public UserSettingsForm {
 public:
  void OnLoad() override;

 protected:
  // The nickname dialog and the messages cover the whole screen.
  engine::Node& DialogParent() override;
};

}  // namespace vexilora
