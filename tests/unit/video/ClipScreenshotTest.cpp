// The house video's clip as the window backend draws it, published as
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
#include "tests/fixtures/Screenshots.h"

namespace {

using vexilora::HouseRewardVideo;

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

  const auto file = vextest::ScreenshotDraft("", "reward_video");
  std::string error;
  ASSERT_TRUE(renderer.Screenshot(engine::SceneManager::World(), file, error)) << error;
  vextest::PublishScreenshot(file, "");
  const int w = renderer.width(), h = renderer.height();
  // Nothing of the screen below shows through at the corners of the clip.
  const engine::Color black{0, 0, 0, 255};
  EXPECT_GT(vextest::Distance(renderer.Pixel(4, h / 2), black), 8);
  EXPECT_GT(vextest::Distance(renderer.Pixel(w - 4, h - 4), black), 8);
  // The countdown ring at the top right, the close button at the top left.
  vextest::ExpectShows([&renderer](int x, int y) { return renderer.Pixel(x, y); }, "reward_video",
                       {{"the countdown ring", w - 80, 50, "#7CC8FF", 8}, {"the close button", 80, 50, "#B79CFF", 8}});

  engine::Engine::Instance().Reset();
  engine::Screen::Reset();
  engine::Clock::Instance().Reset();
}

}  // namespace
