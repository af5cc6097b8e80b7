#pragma once

#include <functional>

#include "engine/core/Lifetime.h"

namespace vexilora {

// The popups a screen opens on its own (the login bonus card, the daily
// heart gift) show one at a time under one dim: a popup that opens while
// another shows puts it aside (its card steps back, its dim gives way to the
// newcomer's at once), and when the newcomer closes the one put aside comes
// back. A popup destroyed meanwhile is simply forgotten.
class PopupStack {
 public:
  using Action = std::function<void()>;

  // `owner` now shows. The one that showed before it, if any, steps back
  // (its `stepBack`); true then, so that the newcomer shows its dim at once
  // instead of fading it in over the other's.
  static bool Enter(const engine::LifeToken& owner, Action stepBack, Action comeBack);
  // `owner` closes. The one it put aside, if any, comes back (its
  // `comeBack`); true then, so that the leaving one drops its dim at once
  // instead of fading it out under the other's.
  static bool Leave(const engine::LifeToken& owner);
};

}  // namespace vexilora
