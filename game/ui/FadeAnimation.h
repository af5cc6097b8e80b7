#pragma once

#include "game/ui/TransitionAnimation.h"

namespace vexilora {

// The dimmed background of a dialog: fades in from transparent and out again
// over Anime::halfDuration, linearly. Every Open starts from transparent.
class FadeAnimation : public TransitionAnimation {
 public:
  // Transparent.
  void Init();
  void Open(Action onComplete = nullptr) override;
  void Close(Action onComplete = nullptr) override;

 protected:
  void ApplyStartState() override;
};

}  // namespace vexilora
