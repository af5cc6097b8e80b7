#include "engine/render/sdl/WindowLoop.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Components.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace engine {

WindowEvents::WindowEvents(std::function<Letterbox()> fit) : mFit(std::move(fit)) {
  // Touches arrive as finger events; the mouse copies SDL makes of them
  // would tap twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

bool WindowEvents::Handle(const SDL_Event& e) {
  auto canvas = [&](float x, float y) { return mFit().WindowToCanvas({x, y}); };
  switch (e.type) {
    case SDL_QUIT:
      mQuit = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && mFinger < 0) {
        mMouseDown = true;
        Input::PointerDown(canvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      }
      break;
    case SDL_MOUSEMOTION:
      if (mMouseDown && e.motion.which != SDL_TOUCH_MOUSEID)
        Input::PointerMove(canvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && mMouseDown && e.button.which != SDL_TOUCH_MOUSEID) {
        mMouseDown = false;
        Input::PointerUp(canvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      }
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        const float notches = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        Input::Wheel(canvas(static_cast<float>(x), static_cast<float>(y)), notches);
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are fractions of the window.
      Letterbox l = mFit();
      float wx = e.tfinger.x * (l.CanvasArea().w + 2 * l.offsetX) / l.pointsToPixelsX;
      float wy = e.tfinger.y * (l.CanvasArea().h + 2 * l.offsetY) / l.pointsToPixelsY;
      Vec2 p = l.WindowToCanvas({wx, wy});
      long long id = static_cast<long long>(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) {
        if (mFinger >= 0 || mMouseDown) break;
        mFinger = id;
        Input::PointerDown(p);
      } else if (id == mFinger) {
        if (e.type == SDL_FINGERMOTION) {
          Input::PointerMove(p);
        } else {
          mFinger = -1;
          Input::PointerUp(p);
        }
      }
      break;
    }
    case SDL_KEYDOWN:
      switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
          if (!e.key.repeat) Input::KeyPress(Key::Back);
          break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
          Input::KeyPress(Key::Enter);
          break;
        case SDLK_BACKSPACE:
          Input::KeyPress(Key::Backspace);
          break;
        default:
          break;
      }
      break;
    case SDL_TEXTINPUT:
      Input::TypeText(e.text.text);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) Engine::Instance().Pause();
      else if (e.window.event == SDL_WINDOWEVENT_RESTORED) Engine::Instance().Resume();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      Engine::Instance().Pause();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      Engine::Instance().Resume();
      break;
    default:
      break;
  }
  return !mQuit;
}

bool WindowEvents::PollAll() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
  return !mQuit;
}

void WindowEvents::SyncTextInput() {
  TextInput* focused = TextInput::Focused();
  if (focused && !mTextInputOn) {
    SDL_StartTextInput();
    mTextInputOn = true;
  } else if (!focused && mTextInputOn) {
    SDL_StopTextInput();
    mTextInputOn = false;
  }
}

WindowLoop::WindowLoop(WindowRenderer& window)
    : mWindow(window), mEvents([&window] { return window.Fit(); }) {
  SDL_StopTextInput();
  mLast = SDL_GetPerformanceCounter();
}

bool WindowLoop::Frame() {
  if (!mEvents.PollAll()) mOpen = false;
  Uint64 now = SDL_GetPerformanceCounter();
  // A long stall (a dragged window, a breakpoint) counts as one short frame.
  double dt = std::min(0.1, static_cast<double>(now - mLast) / static_cast<double>(SDL_GetPerformanceFrequency()));
  mLast = now;
  if (Engine::Instance().Paused())
    SDL_WaitEventTimeout(nullptr, 100);
  else
    Engine::Instance().Frame(dt);
  mEvents.SyncTextInput();
  if (Engine::Instance().QuitRequested()) mOpen = false;
  return mOpen;
}

int WindowLoop::Run() {
  while (Frame()) {
  }
  return 0;
}

}  // namespace engine
