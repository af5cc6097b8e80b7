/*
 * Takes a node's scale and opacity between 0 and 1 with two tweens that start together and last
 * equally long. The caller's callback is attached to one of them alone, so it is not run twice.
 */
#include "game/ui/AdditionalAnimation.h"

#include "engine/core/Node.h"
#include "engine/core/Tween.h"
#include "game/ui/Anime.h"

namespace vexilora {

using engine::Ease;
using engine::Tweens;

void AdditionalAnimation::ApplyStartState() {
  node().SetScale(0.0f);
  node().SetOpacity(0.0f);
}

void AdditionalAnimation::Open(Action onComplete) {
  MarkDriven();
  // BackOut carries the scale past 1 before it settles; the opacity has its own linear ease so
  // that it stays within 0 to 1.
  Tweens::Scale(node(), 1.0f, Anime::duration).SetEase(Ease::BackOut).SetOwner(Token()).OnComplete(
      Completion(std::move(onComplete)));
  Tweens::Opacity(node(), 1.0f, Anime::duration).SetEase(Ease::Linear).SetOwner(Token());
}

void AdditionalAnimation::Close(Action onComplete) {
  MarkDriven();
  // BackIn swells the label slightly before it shrinks.
  Tweens::Scale(node(), 0.0f, Anime::duration).SetEase(Ease::BackIn).SetOwner(Token()).OnComplete(
      Completion(std::move(onComplete)));
  Tweens::Opacity(node(), 0.0f, Anime::duration).SetEase(Ease::Linear).SetOwner(Token());
}

}  // namespace vexilora
