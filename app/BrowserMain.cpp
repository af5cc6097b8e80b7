// The game in a browser page: main() sets the game up as the desktop's
// window does, then hands the frames to the browser's animation frames and
// returns; the page's glue (web/vexilora-glue.js) talks to the game through
// the functions exported below.
#include <SDL.h>
#include <emscripten/emscripten.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "app/AppOptions.h"
#include "app/GameEnvironment.h"
#include "engine/automation/AutomationRunner.h"
#include "engine/core/Engine.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/render/sdl/TextEngine.h"
#include "engine/render/sdl/WindowLoop.h"

namespace {

// What runs the game once main() has returned: the page lives on, and so
// does all of this, for as long as the page is open.
struct Page {
  std::unique_ptr<engine::WindowRenderer> window;
  std::unique_ptr<engine::WindowLoop> loop;
  engine::AutomationRunner automation;
  bool firstFrameLogged = false;
  bool quitHandled = false;
};

Page* gPage = nullptr;

// One beat of the browser's animation frames: a frame when one is due by the
// window loop's pacing, then whatever automation command waits for it.
void OnAnimationFrame(void*) {
  if (!gPage->loop->Due()) return;
  gPage->loop->Step();
  gPage->automation.Step();
  // The game asked to end (the top screen's back key): a page cannot close
  // its tab, so the browser goes back to where the player came from.
  if (engine::Engine::Instance().QuitRequested() && !gPage->quitHandled) {
    gPage->quitHandled = true;
    EM_ASM({ if (Module["vexQuit"]) Module["vexQuit"](); });
  }
  if (!gPage->firstFrameLogged && gPage->loop->DrawnFrames() > 0) {
    gPage->firstFrameLogged = true;
    EM_ASM({
      console.log("first frame drawn");
      if (Module["vexFirstFrameDrawn"]) Module["vexFirstFrameDrawn"]();
    });
  }
}

// The page's own address, the game server's.
std::string PageOrigin() { return std::string(emscripten_run_script_string("location.origin")) + "/"; }

// A game that cannot start says so on the page (and on the console).
int Fail(const std::string& reason) {
  std::cerr << reason << "\n";
  EM_ASM({ if (Module["vexGameFailed"]) Module["vexGameFailed"](UTF8ToString($0)); }, reason.c_str());
  return 1;
}

void PushKey(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  SDL_PushEvent(&event);
  event.type = SDL_KEYUP;
  SDL_PushEvent(&event);
}

}  // namespace

extern "C" {

// One automation command line; the reply (the JSON `--control stdio` writes
// for it) goes to the page's vexControlReply with the same id, at once or
// after the frames the command waits for.
EMSCRIPTEN_KEEPALIVE void vex_control(int id, const char* line) {
  gPage->automation.Submit(line ? line : "", [id](const engine::AutomationRunner::Result& result) {
    const std::string reply = engine::AutomationRunner::Reply(result).dump();
    EM_ASM({ Module["vexControlReply"]($0, UTF8ToString($1)); }, id, reply.c_str());
  });
}

// The page hidden (another tab, the phone's home screen) or shown again: the
// game pauses and resumes as a phone app does. Done at once, since a hidden
// page gets no animation frames to handle an event in.
EMSCRIPTEN_KEEPALIVE void vex_visibility(int hidden) {
  if (hidden) engine::Engine::Instance().Pause();
  else engine::Engine::Instance().Resume();
}

// The browser's back (its history's back step, a phone's back gesture).
EMSCRIPTEN_KEEPALIVE void vex_back() { PushKey(SDLK_AC_BACK); }

// Keys of the hidden text field that the game takes as keys: 1 Backspace, 2 Enter.
EMSCRIPTEN_KEEPALIVE void vex_key(int which) { PushKey(which == 1 ? SDLK_BACKSPACE : SDLK_RETURN); }

// Committed text from the hidden text field, as SDL's text-input events
// (each holds a few bytes; a code point is never split).
EMSCRIPTEN_KEEPALIVE void vex_text(const char* text) {
  const std::string all = text ? text : "";
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  const std::size_t room = sizeof event.text.text - 1;
  for (std::size_t at = 0; at < all.size();) {
    // As many whole code points as the event holds.
    std::size_t end = at;
    while (end < all.size()) {
      std::size_t next = end + 1;
      while (next < all.size() && (static_cast<unsigned char>(all[next]) & 0xC0) == 0x80) ++next;
      if (next - at > room) break;
      end = next;
    }
    std::memset(event.text.text, 0, sizeof event.text.text);
    std::memcpy(event.text.text, all.data() + at, end - at);
    SDL_PushEvent(&event);
    at = end;
  }
}

// The fallback font, written by the page at `path` of its file system: the
// characters the preloaded fonts lack are drawn from it from the next frame
// on (a window event makes the window loop draw it, still or not).
EMSCRIPTEN_KEEPALIVE void vex_fallback_font(const char* path) {
  engine::TextEngine::Instance().UseFallback(path ? path : "");
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_EXPOSED;
  SDL_PushEvent(&event);
}

// The input method's composition in the hidden text field (empty: it ended),
// its cursor in code points, as SDL's long text-editing event.
EMSCRIPTEN_KEEPALIVE void vex_compose(const char* text, int cursor) {
  SDL_Event event{};
  event.type = SDL_TEXTEDITING_EXT;
  event.editExt.text = SDL_strdup(text ? text : "");
  event.editExt.start = cursor;
  event.editExt.length = 0;
  SDL_PushEvent(&event);
}

}  // extern "C"

int main(int argc, char** argv) {
  vexilora::AppOptions options;
  if (int code = vexilora::ParseAppOptions(argc, argv, options); code >= 0)
    return code == 0 ? 0 : Fail("the page's start options are not understood");

  vexilora::GameEnvironment::SetUpEngine(options);

  // The game's server is the page's own: the same origin, so that the page
  // may fetch from it under the page's isolation.
  vexilora::GameEnvironment::Prepare(options);
  vexilora::GameEnvironment::Connect(options.serverUrl.empty() ? PageOrigin() : options.serverUrl, "", options);
  engine::TextEngine::Instance().Preload();
  // The page fetches the fallback font (and hands it to vex_fallback_font)
  // once a text needs a character the preloaded fonts lack.
  engine::TextEngine::Instance().OnMissingCharacter([] {
    EM_ASM({ if (Module["vexLoadFallbackFont"]) Module["vexLoadFallbackFont"](); });
  });

  gPage = new Page();
  try {
    gPage->window = std::make_unique<engine::WindowRenderer>("Vexilora");
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  if (!vexilora::GameEnvironment::StartInWindow(*gPage->window, options))
    return Fail("the first scene \"" + options.scene + "\" cannot be loaded");
  gPage->loop = std::make_unique<engine::WindowLoop>(*gPage->window);
  EM_ASM({
    if (Module["vexGameStarted"]) Module["vexGameStarted"]();
  });
  // Every animation frame from now on; main() returns and the page runs on.
  emscripten_set_main_loop_arg(OnAnimationFrame, nullptr, 0, false);
  return 0;
}
