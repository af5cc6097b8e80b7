/*
 * Moves a node along local Y between startPosY and its resting place at 0, with one tween that
 * also carries the completion.
 */
#include "game/ui/FallAnimation.h"

#include "engine/core/Node.h"
#include "engine/core/Tween.h"
#include "game/ui/Anime.h"

namespace vexilora {

using engine::Ease;
using engine::Tweens;

// The tweens change Y alone, so X stays at the 0 set here.
void FallAnimation::ApplyStartState() { node().SetPosition({0.0f, startPosY}); }

void FallAnimation::Open(Action onComplete) {
  MarkDriven();
  // BackOut takes the panel slightly below 0 before it settles.
  Tweens::MoveY(node(), 0.0f, Anime::doubleDuration).SetEase(Ease::BackOut).SetOwner(Token()).OnComplete(
      Completion(std::move(onComplete)));
}

void FallAnimation::Close(Action onComplete) {
  MarkDriven();
  Tweens::MoveY(node(), startPosY, Anime::doubleDuration).SetEase(Ease::BackIn).SetOwner(Token()).OnComplete(
      Completion(std::move(onComplete)));
}

}  // namespace vexilora
