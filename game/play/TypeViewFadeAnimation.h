#pragma once

#include "engine/core/Tween.h"
#include "game/ui/TransitionAnimation.h"

namespace vexilora {

// The fade of a question view's panel: transparent when loaded, Open fades
// it to opaque and Close (also `close`) back to transparent, linearly over
// Anime::duration. A new Open or Close replaces the one still running (whose
// completion then never runs), so a view reopened while it was closing stays
// open.
class TypeViewFadeAnimation : public TransitionAnimation {
 public:
  void Open(Action onComplete = nullptr) override;
  void Close(Action onComplete = nullptr) override;
  void close(Action onComplete = nullptr) { Close(std::move(onComplete)); }

 protected:
  void ApplyStartState() override;

 private:
  engine::Tween mTween;
};

}  // namespace vexilora
