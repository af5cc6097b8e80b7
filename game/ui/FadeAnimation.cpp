/*
 * Animates opacity alone, so its one tween also carries the completion. Open resets the node
 * first, while Close starts from the current opacity, so an interrupted fade-in goes out without a
 * jump.
 */
#include "game/ui/FadeAnimation.h"

#include "engine/core/Node.h"
#include "engine/core/Tween.h"
#include "game/ui/Anime.h"

namespace vexilora {

using engine::Ease;
using engine::Tweens;

void FadeAnimation::ApplyStartState() { Init(); }

void FadeAnimation::Init() { node().SetOpacity(0.0f); }

void FadeAnimation::Open(Action onComplete) {
  MarkDriven();
  // Without this, an Open during a fade-out would carry on from the half-faded value.
  Init();
  Tweens::Opacity(node(), 1.0f, Anime::halfDuration).SetEase(Ease::Linear).SetOwner(Token()).OnComplete(
      Completion(std::move(onComplete)));
}

void FadeAnimation::Close(Action onComplete) {
  MarkDriven();
  Tweens::Opacity(node(), 0.0f, Anime::halfDuration).SetEase(Ease::Linear).SetOwner(Token()).OnComplete(
      Completion(std::move(onComplete)));
}

}  // namespace vexilora
