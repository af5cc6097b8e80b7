// The window renderer on SDL's "dummy" video driver (a window with no
// display): drawing a frame and a screenshot through a render target.
#include <filesystem>

#include "RenderFixture.h"
#include "engine/render/sdl/Painter.h"
#include "engine/render/sdl/WindowLoop.h"

namespace {

class WindowTest : public RenderTest {};

TEST_F(WindowTest, DrawsFramesAndScreenshotsTheCanvas) {
  std::unique_ptr<engine::WindowRenderer> window;
  try {
    window = std::make_unique<engine::WindowRenderer>("Vexilora test");
  } catch (const std::exception& e) {
    GTEST_SKIP() << e.what();
  }
  engine::Engine::Instance().SetRenderer(window.get());
  engine::Node& canvas = engine::SceneManager::Canvas();
  canvas.AddPanel().fill = engine::Color{0x3C, 0xCB, 0x7F, 0xFF};
  engine::Letterbox fit = window->Fit();
  EXPECT_GT(fit.scale, 0.0f);
  EXPECT_EQ(engine::Screen::Size().x, fit.CanvasArea().w + 2 * fit.offsetX);

  engine::WindowLoop loop(*window);
  EXPECT_TRUE(loop.Frame());
  EXPECT_EQ(engine::Engine::Instance().FrameCount(), 1u);

  auto file = std::filesystem::path(VEX_BINARY_DIR) / "screenshots" / "window_test.png";
  std::string error;
  ASSERT_TRUE(window->Screenshot(engine::SceneManager::World(), file, error)) << error;
  auto size = engine::Resources::PngSize(file);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->x, 750);
  EXPECT_EQ(size->y, 1334);
  auto picture = engine::LoadPicture(file.string());
  ASSERT_TRUE(picture);
  const auto* p = &picture->rgba[(667u * 750u + 375u) * 4];
  EXPECT_TRUE(Near({p[0], p[1], p[2], 255}, engine::Color{0x3C, 0xCB, 0x7F, 0xFF}, 2));
  engine::Engine::Instance().SetRenderer(nullptr);
}

}  // namespace
