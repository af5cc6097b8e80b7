/*
 * Changes a switch silently, so a correction made by code triggers no tap handling.
 */
#include "game/progression/ToggleExt.h"

#include "engine/core/Components.h"

namespace vexilora {

void ToggleExt::SetIsOnWithoutCallback(engine::Toggle* toggle, bool isOn) {
  if (toggle) toggle->SetIsOnWithoutNotify(isOn);
}

}  // namespace vexilora
