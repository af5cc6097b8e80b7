#pragma once

#include "engine/core/Behaviour.h"

namespace vexilora {

// the user settings panel placed in the profile screen.
class UserSettingsView : public engine::Behaviour {
 public:
  void OnLoad() override;
};

}  // namespace vexilora
