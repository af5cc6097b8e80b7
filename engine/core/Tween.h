#pragma once

#include <functional>
#include <memory>

#include "engine/core/Geometry.h"
#include "engine/core/Lifetime.h"

namespace engine {

class Node;

// Easing curves (tweeny's); the back curves overshoot by 1.70158.
enum class Ease { Linear, BackOut, BackIn, QuarticOut, ElasticInOut };
float Evaluate(Ease ease, float t);  // t in 0..1

enum class LoopType { Restart, Yoyo };

// A handle on a running tween, with a fluent set-up:
//   Tweens::Scale(node, 1.0f, Anime::duration).SetEase(Ease::BackOut).OnComplete(fn);
// Set-up calls are meant for the moment of creation, before the first step.
class Tween {
 public:
  Tween() = default;

  Tween& SetEase(Ease ease);
  Tween& SetDelay(double seconds);
  // `count` plays in all (1: no repeat), -1 for endless. Yoyo plays go back
  // and forth; each leg counts as one play.
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  // Runs once, after the last play ends (never for endless loops, nor after
  // Kill without completing).
  Tween& OnComplete(std::function<void()> fn);
  // Also drops the tween when this owner is gone (it always dies with its node).
  Tween& SetOwner(const LifeToken& owner);

  // Stops the tween; with `complete` it first jumps to its end value and
  // runs its completion action.
  void Kill(bool complete = false);
  bool Active() const;
  // Seconds played so far (not counting the delay).
  double Elapsed() const;

 private:
  friend class Tweens;
  friend class TweenFactory;
 public:
  struct State;

 private:
  explicit Tween(std::shared_ptr<State> state) : mState(std::move(state)) {}
  std::shared_ptr<State> mState;
};

// The tween manager. Each tween reads its start value when it starts (after
// its delay) and writes the property every frame.
class Tweens {
 public:
  static Tween Scale(Node& node, float to, double duration);
  static Tween Opacity(Node& node, float to, double duration);
  static Tween Move(Node& node, Vec2 to, double duration);
  static Tween MoveX(Node& node, float to, double duration);
  static Tween MoveY(Node& node, float to, double duration);
  // A float from `from` to `to` handed to `apply` every frame, bound to `owner`.
  static Tween Float(const LifeToken& owner, float from, float to, double duration,
                     std::function<void(float)> apply);

  // Kills every tween on the node (optionally completing them).
  static int KillOn(const Node& node, bool complete = false);

  // Called by the frame loop: advances every tween by dt; tweens created
  // during the step begin on the next one.
  static void Step(double dt);
  static std::size_t Count();
  static void Reset();
};

}  // namespace engine
