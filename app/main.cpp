// The `vexilora` executable: reads the command line, sets up the engine and
// runs the game, headless under automation or (later) in a window.
#include <iostream>

#include "app/AppOptions.h"
#include "app/DemoBehaviours.h"
#include "engine/automation/AutomationRunner.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/render/headless/HeadlessRenderer.h"

namespace {

int RunHeadless(const vexilora::AppOptions& options) {
  engine::HeadlessRenderer renderer;
  engine::Engine::Instance().SetRenderer(&renderer);
  try {
    engine::SceneManager::LoadNow(options.scene);
  } catch (const engine::LayoutError& e) {
    std::cerr << "cannot start on scene \"" << options.scene << "\": " << e.what() << "\n";
    engine::Engine::Instance().SetRenderer(nullptr);
    return 1;
  }
  engine::AutomationRunner runner;
  int code = 0;
  if (!options.script.empty())
    code = runner.RunScript(options.script, std::cerr);
  else
    code = runner.RunControl(std::cin, std::cout);
  engine::Engine::Instance().Reset();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  vexilora::AppOptions options;
  if (int code = vexilora::ParseAppOptions(argc, argv, options); code >= 0) return code;

  if (!options.headless) {
    std::cerr << "the window backend is not built yet; use --headless\n";
    return 2;
  }
  if (options.script.empty() && !options.controlStdio) {
    std::cerr << "a headless run needs --script FILE or --control stdio\n";
    return 2;
  }

  engine::Resources::SetAssetsRoot(VEX_ASSETS_DIR);
  engine::Resources::SetGeneratedRoot(VEX_GENERATED_ASSETS_DIR);
  engine::Clock::Instance().UseVirtualTime(options.now);
  if (options.seed) engine::Random::Shared().Seed(*options.seed);

  vexilora::RegisterDemoBehaviours();
  return RunHeadless(options);
}
