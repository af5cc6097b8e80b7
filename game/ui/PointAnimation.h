#pragma once

#include "engine/core/Geometry.h"
#include "game/ui/TransitionAnimation.h"

namespace vexilora {

// A score label that pops up: from 20 units below its laid-out place it grows
// from nothing (out-quart) while rising to 20 units above it (linear), both
// over Anime::doubleDuration, and fades in over the first Anime::duration.
// Close fades it out in place over Anime::duration. Every Open starts from
// the same place, so repeated plays never drift.
class PointAnimation : public TransitionAnimation {
 public:
  // Half the rise: the label starts this far below its laid-out place.
  static constexpr float startPosY = 20.0f;

  // The local position the label was laid out at, taken when the component
  // is loaded (or first driven).
  engine::Vec2 defaultLocalPosition;

  // Puts the label at its start of the rise.
  void InitPosition();
  void Open(Action onComplete = nullptr) override;
  // The fade-out; the optional action runs when it ends.
  void Close(Action onComplete = nullptr) override;

 protected:
  void ApplyStartState() override;
};

}  // namespace vexilora
