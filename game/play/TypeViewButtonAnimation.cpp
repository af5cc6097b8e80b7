/*
 * Animates the node's scale between 0 and 1, with Open and Close sharing one tween so that the
 * later call wins.
 */
#include "game/play/TypeViewButtonAnimation.h"

#include <utility>

#include "engine/core/Node.h"
#include "game/ui/Anime.h"

namespace vexilora {

using engine::Ease;
using engine::Tweens;

void TypeViewButtonAnimation::ApplyStartState() { node().SetScale(0.0f); }

void TypeViewButtonAnimation::Open(Action onComplete) {
  MarkDriven();
  // Ended before the new tween starts; otherwise an opening and a closing tween would both write
  // the scale.
  mTween.Kill();
  mTween = Tweens::Scale(node(), 1.0f, Anime::duration)
               .SetEase(Ease::BackOut)
               .SetOwner(Token())
               .OnComplete(Completion(std::move(onComplete)));
}

void TypeViewButtonAnimation::Close(Action onComplete) {
  MarkDriven();
  mTween.Kill();
  mTween = Tweens::Scale(node(), 0.0f, Anime::duration)
               .SetEase(Ease::BackIn)
               .SetOwner(Token())
               .OnComplete(Completion(std::move(onComplete)));
}

}  // namespace vexilora
