#pragma once

#include <cstdint>
#include <functional>

#include "engine/render/Renderer.h"
#include "engine/render/sdl/Letterbox.h"

union SDL_Event;

namespace engine {

class Node;
class WindowRenderer;

// Turns SDL's window events into engine input: left mouse button and the
// first finger become pointer presses, moves and releases in canvas units
// (through the letterbox, so the automation's taps and the player's agree);
// Escape and the phone's back key are the back key; Return and Backspace go
// to the focused text input, typed text arrives through SDL's text-input
// events and an input method's composition through its text-editing events;
// minimising the window pauses the game and restoring it resumes.
class WindowEvents {
 public:
  // `fit` gives the current letterbox (it changes as the window is resized).
  explicit WindowEvents(std::function<Letterbox()> fit);

  // Handles one event; false once the window is asked to close. The text of
  // an SDL_TEXTEDITING_EXT event is freed here, as SDL asks of its receiver.
  bool Handle(const SDL_Event& event);
  // Polls every pending event; false once the window is asked to close.
  bool PollAll();
  // Starts or stops SDL's text input (the on-screen keyboard on phones) to
  // follow the focused text input, and keeps the platform's text-input
  // rectangle (where an input method puts its candidate window) on the
  // focused field.
  void SyncTextInput();

  bool quitRequested() const { return mQuit; }
  // Events handled since the last call, and whether the window itself
  // changed (resized, exposed) among them.
  int TakeEventCount();
  bool TakeWindowChanged();
  // A pointer is held down (mouse button or finger).
  bool PointerHeld() const { return mMouseDown || mFinger >= 0; }

 private:
  std::function<Letterbox()> mFit;
  bool mQuit = false;
  bool mMouseDown = false;
  long long mFinger = -1;
  bool mTextInputOn = false;
  int mEvents = 0;
  bool mWindowChanged = false;
  int mRect[4] = {0, 0, 0, 0};
};

// A hash of everything a frame draws from the tree under `root`: the active
// nodes' placement, opacity and components (and a focused field's caret
// blink). Two frames with the same value look the same.
std::uint64_t DrawnState(const Node& root);

// The game's loop in a window: events, then one engine frame on real time.
// Frames are paced at 60 a second at most (vsync may pace them too); a
// frame that would draw what is already on screen is not drawn again, and
// once nothing has changed for a quarter of a second and no tween, timer,
// queued continuation, held pointer or text entry is under way, the loop
// runs 10 frames a second until an event (input, a window change) brings it
// back to full rate at once. Automation in a window installs Frame() as its
// frame pump.
class WindowLoop {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;
  static constexpr double kIdleFrameSeconds = 1.0 / 10.0;
  static constexpr int kStillFramesBeforeIdle = 15;
  // While paused, events are looked at this often.
  static constexpr double kPausedPollSeconds = 0.1;
  // How early a host's beat may come and still run a frame (Due()).
  static constexpr double kBeatTolerance = 0.002;

  // Takes the engine's renderer slot for the window, drawing through it.
  explicit WindowLoop(WindowRenderer& window);
  ~WindowLoop();
  // One pass, paced (it waits for the frame's turn); false once the window
  // was asked to close.
  bool Frame();
  // For a host that calls back on its own beat and must never be kept
  // waiting (the browser's animation frames): whether a frame is due now by
  // the same pacing that Frame() waits for (full rate, idle rate, paused),
  // and one pass without any wait.
  bool Due() const;
  bool Step();
  // Frames until the window closes; returns the exit code.
  int Run();
  WindowEvents& events() { return mEvents; }
  // Frames actually drawn, and frames run (for the idle benchmark's log).
  std::uint64_t DrawnFrames() const { return mGate.drawn; }

 private:
  // Sits between the engine and the window: draws only frames that differ
  // from the one on screen (or after the window changed).
  struct DrawGate : Renderer {
    explicit DrawGate(WindowRenderer& inner);
    void Draw(Node& root) override;
    bool Screenshot(Node& root, const std::filesystem::path& file, std::string& error) override {
      return window.Screenshot(root, file, error);
    }
    TextMetrics MeasureText(const Text& text, float wrapWidth) override { return window.MeasureText(text, wrapWidth); }

    WindowRenderer& owner;
    Renderer& window;  // the same, as a renderer
    bool force = true;
    bool skipped = false;
    std::uint64_t shown = 0;
    std::uint64_t drawn = 0;
  };
  // Waits for the next frame's turn: the rest of 1/60 s, or up to 1/10 s
  // when idle (an event ends the idle wait at once).
  void Pace(bool paused);
  bool Idle() const;

  WindowRenderer& mWindow;
  WindowEvents mEvents;
  DrawGate mGate;
  unsigned long long mLast = 0;
  int mStillFrames = 0;
  bool mOpen = true;
};

}  // namespace engine
