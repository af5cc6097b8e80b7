#pragma once

#include <cstdint>

namespace engine {

class Renderer;

// The frame loop. One frame:
//   1. the main-thread queue is drained (posted continuations, in order);
//   2. behaviours that have not started get OnStart;
//   3. timers step;
//   4. OnFrame of the behaviours whose nodes are active, in tree order;
//   5. tweens step;
//   6. destroyed nodes are freed, a pending scene load is applied;
//   7. the renderer draws.
// While paused no frames run; the clock's real time keeps going.
class Engine {
 public:
  static constexpr double kFixedStep = 1.0 / 60.0;

  static Engine& Instance();

  void SetRenderer(Renderer* renderer);
  Renderer* renderer() const { return mRenderer; }

  // Runs one frame with this delta time (ignored while paused).
  void Frame(double dt);
  // Virtual time: advances the clock by whole 1/60 s steps covering
  // `seconds`, running a frame after each step unless paused.
  void Advance(double seconds);
  // Frames run since start (or Reset).
  std::uint64_t FrameCount() const { return mFrames; }

  // OnPause(true/false) to every behaviour; frames stop while paused.
  void Pause();
  void Resume();
  bool Paused() const { return mPaused; }

  // Back key: OnBackKey to the behaviours of active nodes.
  void BackKey();

  // Asks the app to end: the window loop and the automation runner stop
  // after the frame that asked. Cleared by Reset().
  void RequestQuit() { mQuitRequested = true; }
  bool QuitRequested() const { return mQuitRequested; }

  // Drops every scene, timer, tween, queued item and input state; unpaused,
  // no renderer. For tests.
  void Reset();

 private:
  Engine() = default;
  Renderer* mRenderer = nullptr;
  bool mPaused = false;
  bool mQuitRequested = false;
  std::uint64_t mFrames = 0;
  double mPendingVirtual = 0.0;
};

}  // namespace engine
