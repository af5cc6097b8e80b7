#pragma once

#include "engine/core/Tween.h"
#include "game/ui/TransitionAnimation.h"

namespace vexilora {

// The pop of a question view's button or choice: hidden at scale 0 when
// loaded, Open grows it to full size with an overshoot, Close shrinks it back
// with a wind-up, both over Anime::duration. A new Open or Close replaces the
// one still running (whose completion then never runs).
class TypeViewButtonAnimation : public TransitionAnimation {
 public:
  void Open(Action onComplete = nullptr) override;
  void Close(Action onComplete = nullptr) override;

 protected:
  void ApplyStartState() override;

 private:
  engine::Tween mTween;
};

}  // namespace vexilora
