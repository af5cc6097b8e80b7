// The `vexilora` executable: reads the command line, sets up the engine and
// runs the game, headless under automation or in a window.
#include <malloc.h>

#include <future>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "app/AppOptions.h"
#include "app/GameEnvironment.h"
#include "app/GameServices.h"
#include "engine/automation/AutomationRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/net/Http.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/render/sdl/TextEngine.h"
#include "engine/render/sdl/WindowLoop.h"

namespace {

int RunHeadless(const vexilora::AppOptions& options) {
  // SDL's software renderer draws screenshots (and, with --draw, every
  // frame) and measures text with the real fonts; without it nothing is
  // drawn and text is estimated.
  std::unique_ptr<engine::Renderer> renderer;
  try {
    renderer = std::make_unique<engine::OffscreenRenderer>(options.draw);
  } catch (const std::exception& e) {
    engine::Log::Warn(std::string("headless: no software renderer, screenshots are off: ") + e.what());
    renderer = std::make_unique<engine::HeadlessRenderer>();
  }
  engine::Engine::Instance().SetRenderer(renderer.get());
  try {
    engine::SceneManager::LoadNow(options.scene);
  } catch (const engine::LayoutError& e) {
    std::cerr << "cannot start on scene \"" << options.scene << "\": " << e.what() << "\n";
    engine::Engine::Instance().SetRenderer(nullptr);
    return 1;
  }
  // Virtual time runs as fast as the machine allows; while a request is in
  // flight each frame also gives the transfer a moment of real time, so a
  // script's waits see the server's answers as a player would.
  engine::AutomationRunner::SetFramePump([] {
    const bool waiting =
        engine::Http::Instance().Pending() > 0 && !engine::Engine::Instance().Paused();
    engine::Engine::Instance().Advance(engine::Engine::kFixedStep);
    if (waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  engine::AutomationRunner runner;
  int code = 0;
  if (!options.script.empty())
    code = runner.RunScript(options.script, std::cerr);
  else
    code = runner.RunControl(std::cin, std::cout);
  engine::AutomationRunner::SetFramePump(nullptr);
  engine::Engine::Instance().Reset();
  return code;
}

int RunWindow(const vexilora::AppOptions& options) {
  std::unique_ptr<engine::WindowRenderer> window;
  try {
    window = std::make_unique<engine::WindowRenderer>("Vexilora");
  } catch (const std::exception& e) {
    std::cerr << e.what() << " (without a display, use --headless)\n";
    return 1;
  }
  if (!vexilora::GameEnvironment::StartInWindow(*window, options)) return 1;
  engine::WindowLoop loop(*window);
  int code = 0;
  if (!options.script.empty()) {
    engine::AutomationRunner::SetFramePump([&loop] { loop.Frame(); });
    engine::AutomationRunner runner;
    code = runner.RunScript(options.script, std::cerr);
    engine::AutomationRunner::SetFramePump(nullptr);
  } else {
    code = loop.Run();
  }
  engine::Engine::Instance().Reset();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Large blocks (decoded pictures and sprites, text surfaces, answer texts)
  // are mapped on their own and given back to the system when freed. By
  // default glibc raises this threshold after such a free and serves later
  // large blocks from its heaps, where freed ones stay resident: the game
  // then held twice the memory it used after a few plays.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  vexilora::AppOptions options;
  if (int code = vexilora::ParseAppOptions(argc, argv, options); code >= 0) return code;

  if (options.headless && options.script.empty() && !options.controlStdio) {
    std::cerr << "a headless run needs --script FILE or --control stdio\n";
    return 2;
  }

  vexilora::GameEnvironment::SetUpEngine(options);

  std::unique_ptr<vexilora::GameServices> services;
  try {
    // The game server starts on a thread of its own while this one opens the
    // fonts, which the first screen measures and draws text with.
    auto starting = std::async(std::launch::async,
                               [&options] { return std::make_unique<vexilora::GameServices>(options); });
    engine::TextEngine::Instance().Preload();
    services = starting.get();
  } catch (const std::exception& e) {
    std::cerr << "cannot start the game server: " << e.what() << "\n";
    return 1;
  }
  const int code = options.headless ? RunHeadless(options) : RunWindow(options);
  engine::Http::Instance().Shutdown();
  return code;
}
