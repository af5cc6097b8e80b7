/*
 * Applies a widget's start state once, from OnLoad or MarkDriven, whichever runs first.
 */
#include "game/ui/TransitionAnimation.h"

#include <utility>

namespace vexilora {

void TransitionAnimation::OnLoad() {
  if (mStartStateApplied) return;
  mStartStateApplied = true;
  ApplyStartState();
}

void TransitionAnimation::MarkDriven() {
  if (mStartStateApplied) return;
  mStartStateApplied = true;
  ApplyStartState();
}

std::function<void()> TransitionAnimation::Completion(Action onComplete) {
  return [fn = std::move(onComplete)] {
    // Calling an empty std::function throws, so a null action is skipped.
    if (fn) fn();
  };
}

}  // namespace vexilora
