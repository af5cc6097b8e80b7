#pragma once

#include <functional>

#include "engine/core/Behaviour.h"

namespace engine {
class Node;
}

namespace vexilora {

// The user settings dialog (template "UserSettingsPopup"): nickname, own
// icon and the favourite member's icon.
class UserSettingsPopup : public engine::Behaviour {
 public:
  static constexpr const char* TEMPLATE = "UserSettingsPopup";

  void OnLoad() override;

  // Attaches under `parent`, keeps `onClosed`, plays the open animation;
  // `onOpened` runs when it ends.
  void Open(engine::Node& parent, std::function<void()> onOpened, std::function<void()> onClosed);
  // Plays the close animation, then runs onPopupClosed and destroys the dialog.
  void Close();

  std::function<void()> onPopupClosed;
};

}  // namespace vexilora
