// The house video's clip as the window backend draws it, saved to
// BUILD/screenshots/reward_video.png for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Screen.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "game/ui/HouseRewardVideo.h"

namespace {

using vexilora::HouseRewardVideo;

bool Near(engine::Color a, engine::Color b) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(a.r, b.r) <= 8 && d(a.g, b.g) <= 8 && d(a.b, b.b) <= 8;
}

TEST(ClipScreenshot, CoversTheScreenWithCountdownAndCloseButton) {
  engine::Engine::Instance().Reset();
  engine::Clock::Instance().UseVirtualTime();
  engine::Resources::SetAssetsRoot(VEX_SOURCE_DIR "/assets");
  engine::Resources::SetGeneratedRoot(VEX_BINARY_DIR "/assets");
  engine::OffscreenRenderer renderer;
  engine::Engine::Instance().SetRenderer(&renderer);

  engine::Node& canvas = engine::SceneManager::Canvas();
  engine::Node& underneath = canvas.CreateChild("Screen");
  underneath.SetSize(canvas.size());
  underneath.AddPanel().fill = engine::Color{0, 0, 0, 255};
  auto& client = canvas.CreateChild("RewardUtility").AddBehaviour<HouseRewardVideo>();
  client.Initialize("test");
  client.Load();
  engine::Engine::Instance().Advance(1.0);
  ASSERT_TRUE(client.IsPrepared());
  client.Play();
  engine::Engine::Instance().Advance(1.5);

  renderer.Render(engine::SceneManager::World());
  const int w = renderer.width(), h = renderer.height();
  // Nothing of the screen below shows through at the corners of the clip.
  EXPECT_FALSE(Near(renderer.Pixel(4, h / 2), engine::Color{0, 0, 0, 255}));
  EXPECT_FALSE(Near(renderer.Pixel(w - 4, h - 4), engine::Color{0, 0, 0, 255}));
  // The countdown ring at the top right, the close button at the top left.
  EXPECT_TRUE(Near(renderer.Pixel(w - 80, 50), engine::Color{0x7C, 0xC8, 0xFF, 255}));
  EXPECT_TRUE(Near(renderer.Pixel(80, 50), engine::Color{0xB7, 0x9C, 0xFF, 255}));

  const auto dir = std::filesystem::path(VEX_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  std::string error;
  EXPECT_TRUE(renderer.Screenshot(engine::SceneManager::World(), dir / "reward_video.png", error)) << error;

  engine::Engine::Instance().Reset();
  engine::Screen::Reset();
  engine::Clock::Instance().Reset();
}

}  // namespace
