#pragma once

namespace engine {
class Toggle;
}

namespace vexilora {

// Small helpers on on/off switches.
class ToggleExt {
 public:
  // Sets the switch without telling its listeners: the pre-play screen turns
  // an item back off this way when the player cannot pay for it, so that
  // undoing the tap does not count as another tap. Nothing for a null switch.
  static void SetIsOnWithoutCallback(engine::Toggle* toggle, bool isOn);
};

}  // namespace vexilora
