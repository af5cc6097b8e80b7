/*
 * Animates the node's opacity between 0 and 1, with Open and Close sharing one tween so that the
 * later call wins.
 */
#include "game/play/TypeViewFadeAnimation.h"

#include <utility>

#include "engine/core/Node.h"
#include "game/ui/Anime.h"

namespace vexilora {

using engine::Ease;
using engine::Tweens;

void TypeViewFadeAnimation::ApplyStartState() { node().SetOpacity(0.0f); }

void TypeViewFadeAnimation::Open(Action onComplete) {
  MarkDriven();
  mTween.Kill();
  mTween = Tweens::Opacity(node(), 1.0f, Anime::duration)
               .SetEase(Ease::Linear)
               .SetOwner(Token())
               .OnComplete(Completion(std::move(onComplete)));
}

void TypeViewFadeAnimation::Close(Action onComplete) {
  MarkDriven();
  // Ended first, so that a running fade-in does not work against the fade-out on the same opacity.
  mTween.Kill();
  mTween = Tweens::Opacity(node(), 0.0f, Anime::duration)
               .SetEase(Ease::Linear)
               .SetOwner(Token())
               .OnComplete(Completion(std::move(onComplete)));
}

}  // namespace vexilora
