#pragma once

// Screen tests of widgets that the game's screens place from templates: a
// small scene of the test's own (written under the test's folder, next to
// links to the real templates and text resources) holds the widgets, a
// sound player whose effects are recorded, and nothing else.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layout.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/media/AudioSource.h"
#include "engine/render/Screen.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "game/common/SoundManager.h"
#include "tests/fixtures/ScreenTest.h"
#include "tests/fixtures/Screenshots.h"

namespace vextest {

class WidgetScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    namespace fs = std::filesystem;
    const fs::path real = fs::path(VEX_SOURCE_DIR) / "assets";
    assets = root / "assets";
    fs::create_directories(assets / "layouts" / "scenes");
    fs::create_directory_symlink(real / "layouts" / "templates", assets / "layouts" / "templates");
    fs::create_directory_symlink(real / "text", assets / "text");
    engine::Resources::SetAssetsRoot(assets);
  }

  void TearDown() override {
    engine::Engine::Instance().SetRenderer(nullptr);
    renderer.reset();
    ScreenTest::TearDown();
    engine::Screen::Reset();
  }

  // Writes scene `name` holding a sound player and `children` (layout
  // nodes), and loads it.
  void LoadScene(const std::string& name, const std::vector<nlohmann::json>& children = {}) {
    nlohmann::json scene = {{"name", "Canvas"},
                            {"size", {750, 1334}},
                            {"panel", {{"gradient", {"#FFE3F0", "#E6E0FF"}}}},
                            {"children", nlohmann::json::array()}};
    scene["children"].push_back({{"name", "Sound"}, {"size", {10, 10}}, {"behaviours", {"SoundManager"}}});
    for (const auto& c : children) scene["children"].push_back(c);
    std::ofstream(assets / "layouts" / "scenes" / (name + ".json")) << scene.dump(2);
    Load(name);
  }

  // A template placed on the scene: {"name": name, "template": name, "pos": pos}.
  static nlohmann::json Placed(const std::string& templ, float x = 0, float y = 0) {
    return {{"name", templ}, {"template", templ}, {"pos", {x, y}}};
  }

  // The effects played so far, oldest first.
  std::vector<std::string> Sounds() {
    auto* player = vexilora::SoundManager::Instance();
    if (!player) return {};
    auto* silent = dynamic_cast<engine::SilentAudio*>(&player->Source());
    return silent ? silent->OneShots() : std::vector<std::string>{};
  }
  bool Played(const std::string& clip) {
    for (const auto& s : Sounds())
      if (s == clip) return true;
    return false;
  }
  void ClearSounds() {
    auto* player = vexilora::SoundManager::Instance();
    if (auto* silent = player ? dynamic_cast<engine::SilentAudio*>(&player->Source()) : nullptr)
      silent->ClearOneShots();
  }

  // Draws with SDL's software renderer from now on (text measured as drawn).
  void UseRenderer() {
    renderer = std::make_unique<engine::OffscreenRenderer>();
    engine::Engine::Instance().SetRenderer(renderer.get());
  }

  // Draws the whole screen and publishes it as BUILD/screenshots/NAME.png;
  // the renderer's picture is the one written until the tree is drawn again.
  void Screenshot(const std::string& name) {
    ASSERT_TRUE(renderer) << "UseRenderer() first";
    const auto file = ScreenshotDraft("", name);
    std::string error;
    ASSERT_TRUE(renderer->Screenshot(engine::SceneManager::World(), file, error)) << error;
    PublishScreenshot(file, "");
  }
  // Checks the probes, and that the labels' letters show, on the picture
  // drawn last.
  void ExpectPicture(const std::string& name, const std::vector<Probe>& probes,
                     const std::vector<engine::Node*>& labels = {}) {
    vextest::ExpectPicture(*renderer, engine::SceneManager::World(), name, probes, labels);
  }

  std::filesystem::path assets;
  std::unique_ptr<engine::OffscreenRenderer> renderer;
};

}  // namespace vextest
