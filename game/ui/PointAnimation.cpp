/*
 * Plays a label's rise, growth and fade as tweens that run side by side. ApplyStartState records
 * the laid-out position once, and both ends of the rise are computed from that record, not from
 * where the node is now.
 */
#include "game/ui/PointAnimation.h"

#include "engine/core/Node.h"
#include "engine/core/Tween.h"
#include "game/ui/Anime.h"

namespace vexilora {

using engine::Ease;
using engine::Tweens;

void PointAnimation::ApplyStartState() {
  defaultLocalPosition = node().position();
  node().SetOpacity(0.0f);
}

void PointAnimation::InitPosition() {
  node().SetPosition({defaultLocalPosition.x, defaultLocalPosition.y - startPosY});
}

void PointAnimation::Open(Action onComplete) {
  // Must precede InitPosition: when Open comes before OnLoad, this call is what fills
  // defaultLocalPosition.
  MarkDriven();
  InitPosition();
  node().SetScale(0.0f);
  Tweens::Scale(node(), 1.0f, Anime::doubleDuration).SetEase(Ease::QuarticOut).SetOwner(Token()).OnComplete(
      Completion(std::move(onComplete)));
  // A label laid out at y 100 starts at 80 and ends at 120.
  Tweens::MoveY(node(), defaultLocalPosition.y + startPosY, Anime::doubleDuration)
      .SetEase(Ease::Linear)
      .SetOwner(Token());
  Tweens::Opacity(node(), 1.0f, Anime::duration).SetEase(Ease::Linear).SetOwner(Token());
}

void PointAnimation::Close(Action onComplete) {
  MarkDriven();
  Tweens::Opacity(node(), 0.0f, Anime::duration).SetEase(Ease::Linear).SetOwner(Token()).OnComplete(
      Completion(std::move(onComplete)));
}

}  // namespace vexilora
