/*
 * Drives the game one frame at a time and hands pause, resume and back-key events to behaviours.
 * Each event first gathers behaviours into a list of pointers with life tokens, then calls those
 * that are still usable. Advance turns a span of virtual seconds into fixed steps and runs Frame
 * for each, while Frame does nothing when paused. Scenes, timers, tweens and input are kept by
 * other classes and are stepped from here in a fixed order.
 */
#include "engine/core/Engine.h"

#include <cmath>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/Input.h"
#include "engine/core/Layout.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Node.h"
#include "engine/core/PhotoPickerRequests.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Tween.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

struct Entry {
  Behaviour* behaviour;
  LifeToken token;
};

// The behaviours of active nodes, in tree order. Collected before calling
// any of them, so that behaviours added during the calls wait for the next
// frame and destroyed ones are skipped through their tokens.
void CollectActive(Node& n, std::vector<Entry>& out) {
  // An inactive or destroyed node cuts off its whole subtree, not just its own behaviours.
  if (!n.active() || n.IsDestroyed()) return;
  for (auto& b : n.behaviours()) out.push_back({b.get(), b->Token()});
  for (auto& c : n.children()) CollectActive(*c, out);
}

void CollectAll(Node& n, std::vector<Entry>& out) {
  for (auto& b : n.behaviours()) out.push_back({b.get(), b->Token()});
  for (auto& c : n.children()) CollectAll(*c, out);
}

// The token is tested first because the pointer may refer to a freed behaviour; only a live one
// may be asked whether it is destroyed.
bool Usable(const Entry& e) { return !IsExpired(e.token) && !e.behaviour->destroyed(); }

}  // namespace

Engine& Engine::Instance() {
  static Engine engine;
  return engine;
}

void Engine::SetRenderer(Renderer* renderer) {
  mRenderer = renderer;
  // The measurer holds the raw renderer pointer, so call SetRenderer(nullptr) before the renderer
  // goes away.
  if (renderer)
    Text::SetMeasurer([renderer](const Text& text, float wrap) { return renderer->MeasureText(text, wrap); });
  else
    Text::SetMeasurer(nullptr);
}

void Engine::Frame(double dt) {
  if (mPaused) return;
  ++mFrames;
  Clock::Instance().SetDeltaTime(dt);
  MainThreadQueue::Instance().Drain();

  std::vector<Entry> entries;
  entries.reserve(256);
  CollectActive(SceneManager::World(), entries);
  // Activity is checked again since an earlier DoStart may have switched this node off after the
  // list was made.
  for (auto& e : entries)
    if (Usable(e) && !e.behaviour->started() && e.behaviour->node().ActiveInHierarchy()) e.behaviour->DoStart();

  Scheduler::Step(dt);

  for (auto& e : entries)
    if (Usable(e) && e.behaviour->enabled() && e.behaviour->started() && e.behaviour->node().ActiveInHierarchy())
      e.behaviour->OnFrame(dt);

  Tweens::Step(dt);

  // Freeing waits until here because the loops above still walk raw pointers into the tree.
  SceneManager::CollectDestroyed();
  SceneManager::ApplyPending();
  Input::EndFrame();

  if (mRenderer) mRenderer->Draw(SceneManager::World());
}

void Engine::Advance(double seconds) {
  if (seconds <= 0) return;
  // Whole steps; a remainder carries over to the next call.
  mPendingVirtual += seconds;
  // With 0.025 s the quotient is 1.5, so one step runs and half a step is kept; another 0.025 s
  // makes 2.0 and runs two. The small addend keeps a quotient such as 2.9999999 from losing a
  // step.
  long long steps = static_cast<long long>(std::floor(mPendingVirtual / kFixedStep + 1e-6));
  mPendingVirtual -= static_cast<double>(steps) * kFixedStep;
  // That addend can round up, which leaves a tiny negative remainder.
  if (mPendingVirtual < 0) mPendingVirtual = 0;
  for (long long i = 0; i < steps; ++i) {
    Clock::Instance().Advance(kFixedStep);
    Frame(kFixedStep);
  }
}

void Engine::Pause() {
  if (mPaused) return;
  // Set before the callbacks, so a Pause called from OnPause returns at once.
  mPaused = true;
  std::vector<Entry> entries;
  CollectAll(SceneManager::World(), entries);
  for (auto& e : entries)
    if (Usable(e)) e.behaviour->OnPause(true);
}

void Engine::Resume() {
  if (!mPaused) return;
  mPaused = false;
  std::vector<Entry> entries;
  CollectAll(SceneManager::World(), entries);
  for (auto& e : entries)
    if (Usable(e)) e.behaviour->OnPause(false);
}

void Engine::BackKey() {
  std::vector<Entry> entries;
  CollectActive(SceneManager::World(), entries);
  for (auto& e : entries)
    if (Usable(e) && e.behaviour->enabled() && e.behaviour->started()) e.behaviour->OnBackKey();
}

void Engine::Reset() {
  SceneManager::Reset();
  Scheduler::Reset();
  Tweens::Reset();
  MainThreadQueue::Instance().Clear();
  Input::Reset();
  PhotoPickerRequests::Reset();
  LayoutBuilder::Reset();
  SetRenderer(nullptr);
  // Cleared directly, so no OnPause(false) is sent.
  mPaused = false;
  mQuitRequested = false;
  mFrames = 0;
  mPendingVirtual = 0.0;
}

}  // namespace engine
