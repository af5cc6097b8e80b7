/*
 * Runs a scale tween and an opacity tween side by side over the same time, with the caller's
 * callback on one of them so that it is not run twice.
 */
#include "game/ui/ComboAnimation.h"

#include "engine/core/Node.h"
#include "engine/core/Tween.h"

namespace vexilora {

using engine::Ease;
using engine::Tweens;

void ComboAnimation::ApplyStartState() {
  node().SetScale(0.0f);
  node().SetOpacity(0.0f);
}

void ComboAnimation::Open(Action onComplete) {
  MarkDriven();
  // Elastic easing swings beyond both ends of its range, which makes the badge wobble.
  Tweens::Scale(node(), 1.0f, DURATION).SetEase(Ease::ElasticInOut).SetOwner(Token()).OnComplete(
      Completion(std::move(onComplete)));
  Tweens::Opacity(node(), 1.0f, DURATION).SetEase(Ease::Linear).SetOwner(Token());
}

void ComboAnimation::Close(Action onComplete) {
  MarkDriven();
  // Both tweens end at the values ApplyStartState sets, so a closed badge is ready to open again.
  Tweens::Scale(node(), 0.0f, DURATION).SetEase(Ease::BackIn).SetOwner(Token()).OnComplete(
      Completion(std::move(onComplete)));
  Tweens::Opacity(node(), 0.0f, DURATION).SetEase(Ease::Linear).SetOwner(Token());
}

}  // namespace vexilora
