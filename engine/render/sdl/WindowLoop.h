#pragma once

#include <functional>

#include "engine/render/sdl/Letterbox.h"

union SDL_Event;

namespace engine {

class WindowRenderer;

// Turns SDL's window events into engine input: left mouse button and the
// first finger become pointer presses, moves and releases in canvas units
// (through the letterbox, so the automation's taps and the player's agree);
// Escape and the phone's back key are the back key; Return and Backspace go
// to the focused text input, typed text arrives through SDL's text-input
// events; minimising the window pauses the game and restoring it resumes.
class WindowEvents {
 public:
  // `fit` gives the current letterbox (it changes as the window is resized).
  explicit WindowEvents(std::function<Letterbox()> fit);

  // Handles one event; false once the window is asked to close.
  bool Handle(const SDL_Event& event);
  // Polls every pending event; false once the window is asked to close.
  bool PollAll();
  // Starts or stops SDL's text input (the on-screen keyboard on phones) to
  // follow the focused text input.
  void SyncTextInput();

  bool quitRequested() const { return mQuit; }

 private:
  std::function<Letterbox()> mFit;
  bool mQuit = false;
  bool mMouseDown = false;
  long long mFinger = -1;
  bool mTextInputOn = false;
};

// The game's loop in a window: events, then one engine frame on real time
// (which draws and presents; vsync paces it). Automation in a window installs
// Frame() as its frame pump.
class WindowLoop {
 public:
  explicit WindowLoop(WindowRenderer& window);
  // One pass; false once the window was asked to close.
  bool Frame();
  // Frames until the window closes; returns the exit code.
  int Run();
  WindowEvents& events() { return mEvents; }

 private:
  WindowRenderer& mWindow;
  WindowEvents mEvents;
  unsigned long long mLast = 0;
  bool mOpen = true;
};

}  // namespace engine
