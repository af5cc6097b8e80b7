#pragma once

#include <functional>

#include "engine/core/Behaviour.h"

namespace vexilora {

// Base of the small components that move a widget on and off the screen.
// Each sets its widget's start state when it is loaded and plays its
// entrance with Open and its exit with Close; the optional completion action
// runs when the animation ends. Animations start at once and are never
// stopped by the component: a new one simply takes over the properties it
// drives from the next frame on.
class TransitionAnimation : public engine::Behaviour {
 public:
  using Action = std::function<void()>;

  void OnLoad() override;

  virtual void Open(Action onComplete = nullptr) = 0;
  virtual void Close(Action onComplete = nullptr) = 0;

 protected:
  // The widget's state before any animation ran.
  virtual void ApplyStartState() = 0;
  // Called first by Open and Close: applies the start state when the
  // component is driven before it was loaded, and keeps a later OnLoad from
  // resetting a running animation.
  void MarkDriven();
  // Wraps an optional action for a tween's completion.
  static std::function<void()> Completion(Action onComplete);

 private:
  bool mStartStateApplied = false;
};

}  // namespace vexilora
