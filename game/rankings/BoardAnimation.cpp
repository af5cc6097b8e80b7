/*
 * Puts its node at the start point in OnLoad, before OnStart begins the endless tween that
 * OnDestroy kills.
 */
#include "game/rankings/BoardAnimation.h"

#include "engine/core/Node.h"

namespace vexilora {

void BoardAnimation::OnLoad() { node().SetPosition({startPosX, 0.0f}); }

void BoardAnimation::OnStart() {
  mMove = engine::Tweens::MoveX(node(), endPosX, DURATION)
              .SetEase(engine::Ease::Linear)
              .SetLoops(-1, engine::LoopType::Restart);
}

void BoardAnimation::OnDestroy() { mMove.Kill(); }

}  // namespace vexilora
