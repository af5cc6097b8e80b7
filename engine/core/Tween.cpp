/*
 * Animates node properties, or a number passed to a callback, from one static list of shared
 * states. The Tweens functions fill a state and register it; the returned Tween shares that state,
 * so its setters and Kill act on the running animation. Step uses up the delay, lets Begin fix the
 * start value, turns elapsed time into eased progress, writes the result and finishes ended
 * tweens. A tween whose node or owner has expired is dropped without its completion callback.
 */
#include "engine/core/Tween.h"

#include <tweeny/easing.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

float Evaluate(Ease ease, float t) {
  // The ends are pinned so that a tween lands exactly on its values; between them the back and
  // elastic curves can leave 0 to 1.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear: return tweeny::easing::linear.run(t, 0.0f, 1.0f);
    case Ease::BackOut: return tweeny::easing::backOut.run(t, 0.0f, 1.0f);
    case Ease::BackIn: return tweeny::easing::backIn.run(t, 0.0f, 1.0f);
    case Ease::QuarticOut: return tweeny::easing::quarticOut.run(t, 0.0f, 1.0f);
    case Ease::ElasticInOut: return tweeny::easing::elasticInOut.run(t, 0.0f, 1.0f);
  }
  return t;
}

namespace {
enum class Target { Scale, Opacity, Move, MoveX, MoveY, Float };
}

struct Tween::State {
  Target target = Target::Float;
  // Usable only while nodeToken is alive, so Dead() is checked before reading or writing through
  // it.
  Node* node = nullptr;
  LifeToken nodeToken;
  LifeToken owner;
  std::function<void(float)> apply;
  Vec2 from, to;  // floats use x
  // Set when the caller gave the start value; otherwise Begin reads it from the node.
  bool fromFixed = false;
  double duration = 0.0;
  double delayLeft = 0.0;
  double elapsed = 0.0;
  Ease ease = Ease::Linear;
  // -1 repeats without end.
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  std::function<void()> onComplete;
  bool started = false;
  bool finished = false;
  bool fresh = false;

  bool Dead() const { return finished || IsExpired(nodeToken) || IsExpired(owner); }

  Vec2 Current() const {
    switch (target) {
      case Target::Scale: return {node->scale(), 0};
      case Target::Opacity: return {node->opacity(), 0};
      case Target::Move:
      case Target::MoveX:
      case Target::MoveY: return node->position();
      case Target::Float: return from;
    }
    return {};
  }

  void Begin() {
    started = true;
    // Read once the delay is over, so the tween starts from wherever the node is by then.
    if (!fromFixed) from = Current();
  }

  void Write(float k) {
    // With from 10, to 20 and an overshooting k of 1.1 this gives 21.
    Vec2 v = from + (to - from) * k;
    switch (target) {
      case Target::Scale: node->SetScale(v.x); break;
      case Target::Opacity: node->SetOpacity(v.x); break;
      case Target::Move: node->SetPosition(v); break;
      // Writes one axis only, so separate MoveX and MoveY tweens can run on a node together.
      case Target::MoveX: node->SetPositionX(v.x); break;
      case Target::MoveY: node->SetPositionY(v.y); break;
      case Target::Float:
        if (apply) apply(v.x);
        break;
    }
  }

  // The eased progress at `elapsed`, and whether the last play has ended.
  float Progress(bool& ended) const {
    ended = false;
    // Avoids dividing by zero: the end value is written on the first step, and an endless tween
    // stays alive.
    if (duration <= 0.0) {
      ended = loops >= 0;
      return EndProgress();
    }
    double plays = elapsed / duration;
    // The margin absorbs rounding in the summed frame times, which could otherwise cost an extra
    // frame.
    if (loops >= 0 && plays >= loops - 1e-9) {
      ended = true;
      return EndProgress();
    }
    double whole = std::floor(plays);
    float t = static_cast<float>(plays - whole);
    // Odd plays run in reverse: with duration 2 and elapsed 2.5, plays is 1.25, whole is 1 and t
    // is 0.25, so the curve is evaluated at 0.75.
    bool backwards = loopType == LoopType::Yoyo && (static_cast<long long>(whole) % 2 == 1);
    return Evaluate(ease, backwards ? 1.0f - t : t);
  }

  float EndProgress() const {
    // An even number of yoyo plays ends back at the start: two loops give 0, three give 1.
    if (loopType == LoopType::Yoyo && loops > 0 && loops % 2 == 0) return 0.0f;
    return 1.0f;
  }

  void Finish(bool runCompletion) {
    if (finished) return;
    // Marked before the callback runs, so a Kill from inside it does nothing and completion cannot
    // run twice.
    finished = true;
    auto fn = std::move(onComplete);
    onComplete = nullptr;
    if (runCompletion && fn) fn();
  }
};

namespace {

struct Manager {
  std::vector<std::shared_ptr<Tween::State>> list;
  bool stepping = false;
};

Manager& Get() {
  static Manager m;
  return m;
}

Tween Make(std::shared_ptr<Tween::State> s);

}  // namespace

class TweenFactory {
 public:
  static Tween Create(std::shared_ptr<Tween::State> s) {
    s->fresh = Get().stepping;
    Get().list.push_back(s);
    return Tween(std::move(s));
  }
};

namespace {

Tween Make(std::shared_ptr<Tween::State> s) { return TweenFactory::Create(std::move(s)); }

std::shared_ptr<Tween::State> OnNode(Node& node, Target target, Vec2 to, double duration) {
  auto s = std::make_shared<Tween::State>();
  s->target = target;
  s->node = &node;
  s->nodeToken = node.Token();
  s->to = to;
  s->duration = std::max(0.0, duration);
  return s;
}

}  // namespace

Tween& Tween::SetEase(Ease ease) {
  if (mState) mState->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(double seconds) {
  // A delay set after the tween has started is ignored.
  if (mState && !mState->started) mState->delayLeft = std::max(0.0, seconds);
  return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
  if (mState) {
    // Zero loops become one, and a negative count becomes -1.
    mState->loops = count < 0 ? -1 : std::max(1, count);
    mState->loopType = type;
  }
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (mState) mState->onComplete = std::move(fn);
  return *this;
}

Tween& Tween::SetOwner(const LifeToken& owner) {
  if (mState) mState->owner = owner;
  return *this;
}

void Tween::Kill(bool complete) {
  if (!mState || mState->finished) return;
  // The node may be gone, so the state is closed without writing a value or calling back.
  if (mState->Dead()) {
    mState->finished = true;
    return;
  }
  if (complete) {
    // Write interpolates from the start value, which a tween still in its delay has not read yet.
    if (!mState->started) mState->Begin();
    mState->Write(Evaluate(mState->ease, mState->EndProgress()));
  }
  mState->Finish(complete);
}

bool Tween::Active() const { return mState && !mState->Dead(); }

double Tween::Elapsed() const { return mState ? mState->elapsed : 0.0; }

Tween Tweens::Scale(Node& node, float to, double duration) {
  return Make(OnNode(node, Target::Scale, {to, 0}, duration));
}

Tween Tweens::Opacity(Node& node, float to, double duration) {
  return Make(OnNode(node, Target::Opacity, {to, 0}, duration));
}

Tween Tweens::Move(Node& node, Vec2 to, double duration) {
  return Make(OnNode(node, Target::Move, to, duration));
}

Tween Tweens::MoveX(Node& node, float to, double duration) {
  return Make(OnNode(node, Target::MoveX, {to, 0}, duration));
}

Tween Tweens::MoveY(Node& node, float to, double duration) {
  return Make(OnNode(node, Target::MoveY, {0, to}, duration));
}

Tween Tweens::Float(const LifeToken& owner, float from, float to, double duration,
                    std::function<void(float)> apply) {
  auto s = std::make_shared<Tween::State>();
  s->target = Target::Float;
  // There is no node here, so the owner's token alone bounds the tween's life.
  s->owner = owner;
  s->from = {from, 0};
  s->to = {to, 0};
  s->fromFixed = true;
  s->duration = std::max(0.0, duration);
  s->apply = std::move(apply);
  return Make(s);
}

int Tweens::KillOn(const Node& node, bool complete) {
  int n = 0;
  // Completion callbacks may add tweens, which would invalidate iteration over the live list.
  auto copy = Get().list;
  for (auto& s : copy)
    if (s->node == &node && !s->Dead()) {
      Tween(s).Kill(complete);
      ++n;
    }
  return n;
}

void Tweens::Step(double dt) {
  auto& m = Get();
  m.stepping = true;
  // Callbacks may create tweens during the loop; those are not in the copy and first advance on
  // the next step.
  auto copy = m.list;
  for (auto& s : copy) {
    if (s->fresh || s->Dead()) continue;
    double step = std::max(0.0, dt);
    if (s->delayLeft > 0) {
      s->delayLeft -= step;
      if (s->delayLeft > 1e-9) continue;
      // Time beyond the delay counts towards the animation: 0.1 left and a step of 0.25 leave 0.15
      // to play.
      step = -s->delayLeft;
      s->delayLeft = 0;
    }
    if (!s->started) s->Begin();
    s->elapsed += step;
    bool ended = false;
    float k = s->Progress(ended);
    s->Write(k);
    // Write may call user code that kills this tween or ends its owner, so its state is checked
    // again before completing.
    if (ended && !s->Dead()) s->Finish(true);
  }
  m.stepping = false;
  for (auto& s : m.list) s->fresh = false;
  std::erase_if(m.list, [](auto& s) { return s->Dead(); });
}

std::size_t Tweens::Count() {
  auto& l = Get().list;
  return std::count_if(l.begin(), l.end(), [](auto& s) { return !s->Dead(); });
}

void Tweens::Reset() {
  auto& m = Get();
  // Handles kept elsewhere share these states, so marking them makes Active() false; completion
  // callbacks do not run.
  for (auto& s : m.list) s->finished = true;
  m.list.clear();
}

}  // namespace engine
