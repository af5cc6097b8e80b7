/*
 * Runs the window's frames: it turns SDL events into engine input, paces the loop and skips
 * drawing when nothing visible has changed. Step() drains the events, runs the engine's frame and
 * then matches SDL's text input to the focused field. The engine draws through DrawGate, which
 * hashes the node tree and compares it with the last drawn hash. Skipped draws are counted in
 * mStillFrames, and enough of them in a row let Idle() lower the frame rate until an event
 * arrives.
 */
#include "engine/render/sdl/WindowLoop.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/core/Components.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Tween.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace engine {

namespace {

// FNV-1a over the drawn state.
struct Hasher {
  std::uint64_t h = 1469598103934665603ull;
  void Bytes(const void* data, std::size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  void U64(std::uint64_t v) { Bytes(&v, sizeof v); }
  // Hashes the bit pattern, not the value. 0.0 and -0.0 therefore count as different, which costs
  // no more than one needless draw.
  void F(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    U64(bits);
  }
  void B(bool v) { U64(v ? 1 : 0); }
  // The length goes in first so that neighbouring strings cannot run together: "ab", "c" and "a",
  // "bc" give different input.
  void S(const std::string& v) {
    U64(v.size());
    Bytes(v.data(), v.size());
  }
  // One byte per channel, so no two colours share a value: r 1, g 2, b 3, a 4 becomes 0x01020304.
  void C(Color c) { U64((std::uint64_t{c.r} << 24) | (std::uint64_t{c.g} << 16) | (std::uint64_t{c.b} << 8) | c.a); }
  void V(Vec2 v) {
    F(v.x);
    F(v.y);
  }
};

// Feeds in what the picture depends on, node by node. A property that changes the drawing has to
// be added here, or its change stays unseen until something else in the tree changes. A node that
// is inactive or destroyed adds nothing, nor do its children, so hiding a branch changes the hash.
void HashNode(const Node& n, Hasher& h) {
  if (!n.active() || n.IsDestroyed()) return;
  h.U64(reinterpret_cast<std::uintptr_t>(&n));
  h.V(n.position());
  h.V(n.size());
  h.F(n.scale());
  h.F(n.opacity());
  if (const Image* img = n.image()) {
    h.S(img->sprite);
    h.U64(reinterpret_cast<std::uintptr_t>(img->texture.get()));
    // The pointer stays the same when a texture's pixels are replaced in place; the revision makes
    // that visible.
    if (img->texture) h.U64(img->texture->revision);
    h.C(img->tint);
    h.B(img->preserveAspect);
    h.S(img->material);
    for (const auto& [name, value] : img->Floats()) {
      h.S(name);
      h.F(value);
    }
  }
  if (const Text* t = n.text()) {
    h.S(t->value);
    h.F(t->fontSize);
    h.B(t->bold);
    h.C(t->color);
    // Joins both alignments in one number, distinct as long as valign stays below 3: align 1 with
    // valign 2 gives 5.
    h.U64(static_cast<std::uint64_t>(t->align) * 3 + static_cast<std::uint64_t>(t->valign));
    h.F(t->wrapWidth);
    h.F(t->lineSpacing);
    h.F(t->minFontSize);
    h.S(t->wholeValue);
  }
  if (const Button* b = n.button()) {
    h.B(b->interactable);
    h.B(b->pressed());
    h.C(b->tint);
    h.C(b->pressedTint);
    h.C(b->disabledTint);
  }
  if (const Toggle* t = n.toggle()) {
    h.B(t->isOn());
    h.B(t->interactable);
    h.C(t->tint);
  }
  if (const FillBar* f = n.fillBar()) {
    h.F(f->amount());
    h.U64(static_cast<std::uint64_t>(f->direction));
    h.C(f->fillColor);
    h.C(f->backColor);
    h.S(f->sprite);
  }
  if (const ScrollList* s = n.scrollList()) {
    h.F(s->offset());
    h.B(s->clip);
  }
  if (const PanelStyle* p = n.panel()) {
    h.C(p->fill);
    h.C(p->gradientTop.value_or(Color::Clear()));
    h.C(p->gradientBottom.value_or(Color::Clear()));
    h.F(p->cornerRadius);
    h.C(p->borderColor);
    h.F(p->borderWidth);
    h.V(p->shadowOffset);
    h.F(p->shadowBlur);
    h.C(p->shadowColor);
  }
  if (const TextInput* in = n.textInput()) {
    h.B(in->focused());
    // The caret and the composition count only while the field has focus. The half-second number
    // then changes even at rest, 6 at 3.4 seconds and 7 at 3.6, so the gate lets the blink
    // through.
    if (in->focused()) {
      h.U64(static_cast<std::uint64_t>(in->shownCaret()));
      h.S(in->composition());
      // The caret blinks twice a second on the engine's clock.
      h.U64(static_cast<std::uint64_t>(std::floor(Clock::Instance().RealTimeSinceStartup() * 2.0)));
    }
  }
  h.U64(n.ChildCount());
  for (const auto& c : n.children()) HashNode(*c, h);
}

// Takes the difference of two counter readings. The ticks are unsigned, so the earlier reading
// must be the one subtracted.
double Seconds(Uint64 ticks) { return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency()); }

}  // namespace

std::uint64_t DrawnState(const Node& root) {
  Hasher h;
  HashNode(root, h);
  return h.h;
}

// Keeps the function rather than a letterbox, so that each position is converted with the fit
// current at that moment, also right after a resize.
WindowEvents::WindowEvents(std::function<Letterbox()> fit) : mFit(std::move(fit)) {
  // Touches arrive as finger events; the mouse copies SDL makes of them
  // would tap twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Compositions longer than SDL's fixed event buffer arrive whole, as
  // SDL_TEXTEDITING_EXT.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
}

// Reading resets the count, so each step sees just the events since the step before. The window
// flag below works the same way.
int WindowEvents::TakeEventCount() { return std::exchange(mEvents, 0); }
bool WindowEvents::TakeWindowChanged() { return std::exchange(mWindowChanged, false); }

// Lets one pointer through at a time: whichever of mouse and finger goes down first holds it until
// released. Returns false from the quit event on.
bool WindowEvents::Handle(const SDL_Event& e) {
  auto canvas = [&](float x, float y) { return mFit().WindowToCanvas({x, y}); };
  // Counts events that are otherwise ignored too, so any of them brings the loop out of its idle
  // rate.
  ++mEvents;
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
      // Movement is passed on only during a press, so the engine is not told of a hovering mouse.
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
        float notches = e.wheel.preciseY;
        // SDL reports a flipped wheel with its sign reversed; this turns it back, so one sign
        // means one direction.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        Input::Wheel(canvas(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)), notches);
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are fractions of the window.
      Letterbox l = mFit();
      // The canvas and its two margins make up the window in pixels, and the division turns that
      // into points. With a canvas of 1600, margins of 160 and 2 pixels to a point, x = 0.5 gives
      // 0.5 * 1920 / 2 = 480.
      float wx = e.tfinger.x * (l.CanvasArea().w + 2 * l.offsetX) / l.pointsToPixelsX;
      float wy = e.tfinger.y * (l.CanvasArea().h + 2 * l.offsetY) / l.pointsToPixelsY;
      Vec2 p = l.WindowToCanvas({wx, wy});
      long long id = static_cast<long long>(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) {
        // A further finger is ignored from its press to its release, since its id never becomes
        // mFinger.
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
          // A held key counts once for Back, so it does not leave several screens in a row. Enter
          // and Backspace below accept repeats, so holding Backspace goes on deleting.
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
    case SDL_TEXTEDITING:
      // The composition so far and the input method's cursor in it.
      Input::EditText(e.edit.text, e.edit.start);
      break;
    case SDL_TEXTEDITING_EXT:
      Input::EditText(e.editExt.text ? e.editExt.text : "", e.editExt.start);
      // SDL hands over ownership of this event's text, unlike the fixed buffer of SDL_TEXTEDITING,
      // so it is freed here once EditText() has returned.
      SDL_free(e.editExt.text);
      break;
    case SDL_WINDOWEVENT:
      // Step() turns this into a forced draw, because a window that was covered or resized needs
      // repainting even when the node tree is unchanged.
      mWindowChanged = true;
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

// Empties the queue even after a quit event, so later events in it still reach the engine.
bool WindowEvents::PollAll() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
  return !mQuit;
}

// Called after the engine's frame, so it sees the focus and the field position that frame left
// behind.
void WindowEvents::SyncTextInput() {
  TextInput* focused = TextInput::Focused();
  if (focused && focused->node()) {
    // The field in window points: the input method's candidates open at it.
    const Letterbox l = mFit();
    const Rect r = focused->node()->CanvasRect();
    const Vec2 a = l.CanvasToPixels({r.x, r.y});
    const Vec2 b = l.CanvasToPixels({r.x + r.w, r.y + r.h});
    const int rect[4] = {static_cast<int>(std::lround(a.x / l.pointsToPixelsX)),
                         static_cast<int>(std::lround(a.y / l.pointsToPixelsY)),
                         static_cast<int>(std::lround((b.x - a.x) / l.pointsToPixelsX)),
                         static_cast<int>(std::lround((b.y - a.y) / l.pointsToPixelsY))};
    // Sent only when the rectangle moved, or when text input is about to start, so that SDL knows
    // the place before SDL_StartTextInput() below.
    if (!mTextInputOn || !std::equal(rect, rect + 4, mRect)) {
      std::copy(rect, rect + 4, mRect);
      SDL_Rect sdl{rect[0], rect[1], rect[2], rect[3]};
      SDL_SetTextInputRect(&sdl);
#ifdef __EMSCRIPTEN__
      // The page's hidden text field sits over the field (window points are
      // the page's CSS pixels), so that the phone's keyboard and input
      // method open for it and place their candidates there.
      EM_ASM({ if (Module["vexTextField"]) Module["vexTextField"]($0, $1, $2, $3); }, rect[0], rect[1], rect[2],
             rect[3]);
#endif
    }
  }
  if (focused && !mTextInputOn) {
    SDL_StartTextInput();
    mTextInputOn = true;
  } else if (!focused && mTextInputOn) {
    SDL_StopTextInput();
    mTextInputOn = false;
#ifdef __EMSCRIPTEN__
    EM_ASM({ if (Module["vexTextFieldGone"]) Module["vexTextFieldGone"](); });
#endif
  }
}

// --- WindowLoop ---

WindowLoop::DrawGate::DrawGate(WindowRenderer& inner) : owner(inner), window(inner) {}

// Leaves `skipped` for Step() to read. `force` is cleared only by a real draw, so a request for
// repainting cannot be lost to a skipped one.
void WindowLoop::DrawGate::Draw(Node& root) {
  const std::uint64_t state = DrawnState(root);
  skipped = !force && state == shown;
  if (skipped) return;
  shown = state;
  window.Draw(root);
  // A frame that caught a picture between sizes is drawn once more at rest.
  force = owner.DrewResizing();
  if (++drawn == 1) Log::Debug("window: first frame drawn {} ms after the video started", SDL_GetTicks64());
}

WindowLoop::WindowLoop(WindowRenderer& window)
    : mWindow(window), mEvents([&window] { return window.Fit(); }), mGate(window) {
  // SDL may switch text input on when video starts. Turning it off makes the real state agree with
  // mTextInputOn, so SyncTextInput() starts it only for a focused field.
  SDL_StopTextInput();
  Engine::Instance().SetRenderer(&mGate);
  mLast = SDL_GetPerformanceCounter();
}

WindowLoop::~WindowLoop() {
  // The gate dies with this object, so the engine gets the plain window back, unless another
  // renderer has been set in the meantime.
  if (Engine::Instance().renderer() == &mGate) Engine::Instance().SetRenderer(&mWindow);
}

// Still frames alone are not enough: a pending tween, timer, queued task or scene change could
// alter the picture soon, and a held pointer or focused field needs quick answers.
bool WindowLoop::Idle() const {
  return mStillFrames >= kStillFramesBeforeIdle && Tweens::Count() == 0 && Scheduler::Count() == 0 &&
         MainThreadQueue::Instance().Empty() && !TextInput::Focused() && !mEvents.PointerHeld() &&
         !SceneManager::HasPending();
}

void WindowLoop::Pace(bool paused) {
  if (paused) {
    // With a null event SDL only waits and leaves the event in the queue, where PollAll() finds
    // it.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(kPausedPollSeconds * 1000.0));
    return;
  }
  if (Idle()) {
    // Nothing moves: the next frame comes after a tenth of a second, or as
    // soon as an event arrives.
    const double left = kIdleFrameSeconds - Seconds(SDL_GetPerformanceCounter() - mLast);
    // Rounded up to whole milliseconds, so that the wait does not end early: 0.0696 seconds left
    // become 70 ms.
    if (left > 0.0) SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(left * 1000.0)));
    return;
  }
  // At most 60 frames a second, whether or not vsync holds the present.
  const double left = kFrameSeconds - Seconds(SDL_GetPerformanceCounter() - mLast);
  if (left > 0.0) SDL_Delay(static_cast<Uint32>(std::ceil(left * 1000.0)));
}

// Answers without waiting what Pace() settles by waiting, for a caller that has its own beat and
// then calls Step(). Looking for events takes none from the queue.
bool WindowLoop::Due() const {
  const double since = Seconds(SDL_GetPerformanceCounter() - mLast);
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
  if (Engine::Instance().Paused()) return since >= kPausedPollSeconds;
  if (Idle()) return since >= kIdleFrameSeconds;
  // A beat that comes a little early (the display's own timing wavers)
  // still counts; a faster display gets every other beat.
  return since >= kFrameSeconds - kBeatTolerance;
}

bool WindowLoop::Frame() {
  Pace(Engine::Instance().Paused());
  return Step();
}

bool WindowLoop::Step() {
  // Closing does not cut the step short; the rest of it still runs and false is returned at the
  // end.
  if (!mEvents.PollAll()) mOpen = false;
  if (mEvents.TakeWindowChanged()) mGate.force = true;
  // Reset before the frame, so a frame that follows an event and draws nothing counts as the first
  // still one.
  if (mEvents.TakeEventCount() > 0) mStillFrames = 0;
  Uint64 now = SDL_GetPerformanceCounter();
  // A long stall (a dragged window, a breakpoint) counts as one short frame.
  double dt = std::min(0.1, Seconds(now - mLast));
  // Moves on during a pause as well, so the paused time does not reach the engine as one large
  // step on resuming.
  mLast = now;
  if (!Engine::Instance().Paused()) {
    Engine::Instance().Frame(dt);
    mStillFrames = mGate.skipped ? mStillFrames + 1 : 0;
  }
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
