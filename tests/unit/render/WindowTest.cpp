// The window renderer on SDL's "dummy" video driver (a window with no
// display): drawing a frame and a screenshot through a render target.
#include <filesystem>
#include <functional>
#include <utility>

#include "RenderFixture.h"
#include "engine/core/Tween.h"
#include "engine/render/sdl/Painter.h"
#include "engine/render/sdl/WindowLoop.h"

namespace {

class WindowTest : public RenderTest {};

// The canvas is filled with one colour, drawn to the window once and then to a screenshot, and the
// picture is read back from disk. A single pixel at the centre is then enough to show that the
// drawing reached the file.
TEST_F(WindowTest, DrawsFramesAndScreenshotsTheCanvas) {
  std::unique_ptr<engine::WindowRenderer> window;
  // Where no window can be made the constructor throws, and the test counts as skipped with the
  // reason, not as failed.
  try {
    window = std::make_unique<engine::WindowRenderer>("Vexilora test");
  } catch (const std::exception& e) {
    GTEST_SKIP() << e.what();
  }
  // The engine gets a plain pointer while the unique_ptr keeps ownership, so the engine must be
  // given nullptr at the end, before the window is destroyed.
  engine::Engine::Instance().SetRenderer(window.get());
  engine::Node& canvas = engine::SceneManager::Canvas();
  canvas.AddPanel().fill = engine::Color{0x3C, 0xCB, 0x7F, 0xFF};
  engine::Letterbox fit = window->Fit();
  EXPECT_GT(fit.scale, 0.0f);
  // The screen's width is the canvas area plus one margin on each side, and both margins are
  // offsetX wide.
  EXPECT_EQ(engine::Screen::Size().x, fit.CanvasArea().w + 2 * fit.offsetX);

  engine::WindowLoop loop(*window);
  EXPECT_TRUE(loop.Frame());
  EXPECT_EQ(engine::Engine::Instance().FrameCount(), 1u);

  auto file = std::filesystem::path(VEX_BINARY_DIR) / "screenshots" / "window_test.png";
  std::string error;
  ASSERT_TRUE(window->Screenshot(engine::SceneManager::World(), file, error)) << error;
  auto size = engine::Resources::PngSize(file);
  ASSERT_TRUE(size);
  // The screenshot has the canvas's own size, 750 by 1334, not that of the letterboxed area in the
  // window.
  EXPECT_EQ(size->x, 750);
  EXPECT_EQ(size->y, 1334);
  auto picture = engine::LoadPicture(file.string());
  ASSERT_TRUE(picture);
  // Four bytes a pixel, row by row: row 667, column 375 is pixel 500625, so its bytes start at
  // 2002500.
  const auto* p = &picture->rgba[(667u * 750u + 375u) * 4];
  // Alpha is given as 255 rather than read from the picture, so only red, green and blue are
  // compared.
  EXPECT_TRUE(Near({p[0], p[1], p[2], 255}, engine::Color{0x3C, 0xCB, 0x7F, 0xFF}, 2));
  engine::Engine::Instance().SetRenderer(nullptr);
}

// The window draws a frame only when it would look different from the one
// on screen: every property the painter reads changes the drawn state.
TEST_F(WindowTest, OnlyFramesThatLookDifferentAreDrawn) {
  engine::Node& canvas = engine::SceneManager::Canvas();
  engine::Node& label = canvas.CreateChild("Label");
  label.AddText().value = "ひより";
  engine::Node& picture = canvas.CreateChild("Picture");
  picture.AddImage().sprite = "icons/heart";
  engine::Node& field = canvas.CreateChild("Field");
  field.AddTextInput();
  engine::Node& button = canvas.CreateChild("Button");
  button.AddButton();
  engine::Node& toggle = canvas.CreateChild("Toggle");
  toggle.AddToggle();
  engine::Node& gauge = canvas.CreateChild("Gauge");
  gauge.AddFillBar();
  // This node exists to be switched off by the "active" change. The other nodes stay active
  // because later changes still have to show on them.
  engine::Node& spare = canvas.CreateChild("Spare");

  // The changes run in this order and add up: none is undone. A new entry must therefore set a
  // value that differs from what the earlier ones left, and the composition is set on the field
  // that "focus" has just focused.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"position", [&] { label.SetPositionX(3.0f); }},
      {"size", [&] { label.SetSize({10.0f, 10.0f}); }},
      {"scale", [&] { label.SetScale(0.5f); }},
      {"opacity", [&] { label.SetOpacity(0.5f); }},
      {"active", [&] { spare.SetActive(false); }},
      {"text", [&] { label.text()->value = "しずく"; }},
      {"text colour", [&] { label.text()->color = engine::Color::White(); }},
      {"text floor", [&] { label.text()->minFontSize = 12.0f; }},
      {"whole text", [&] { label.text()->wholeValue = "しずくです"; }},
      {"sprite", [&] { picture.image()->sprite = "icons/gem"; }},
      {"tint", [&] { picture.image()->tint = engine::Color{1, 2, 3, 255}; }},
      {"effect parameter", [&] { picture.image()->SetFloat("_BlockNum", 8.0f); }},
      {"pressed", [&] { button.button()->SetPressed(true); }},
      {"interactable", [&] { button.button()->interactable = false; }},
      {"toggle", [&] { toggle.toggle()->SetIsOnWithoutNotify(true); }},
      {"fill", [&] { gauge.fillBar()->SetAmount(0.25f); }},
      {"panel", [&] { gauge.AddPanel().cornerRadius = 12.0f; }},
      {"focus", [&] { field.textInput()->Focus(); }},
      {"composition", [&] { field.textInput()->SetComposition("かな", 1); }},
      {"new child", [&] { canvas.CreateChild("More"); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    const auto before = engine::DrawnState(engine::SceneManager::World());
    // Two readings with nothing changed between them must agree. Without this check a state that
    // varied by itself would pass the comparison after the change.
    EXPECT_EQ(engine::DrawnState(engine::SceneManager::World()), before);
    change();
    EXPECT_NE(engine::DrawnState(engine::SceneManager::World()), before);
  }
  field.textInput()->Blur();

  std::unique_ptr<engine::WindowRenderer> window;
  try {
    window = std::make_unique<engine::WindowRenderer>("Vexilora test");
  } catch (const std::exception& e) {
    GTEST_SKIP() << e.what();
  }
  engine::Engine::Instance().SetRenderer(window.get());
  {
    // The loop lives in an inner block so that it is gone before the check below that the window
    // is the engine's renderer again.
    engine::WindowLoop loop(*window);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(loop.Frame());
    EXPECT_EQ(loop.DrawnFrames(), 1u) << "still frames are not drawn again";
    label.SetPositionX(40.0f);
    ASSERT_TRUE(loop.Frame());
    EXPECT_EQ(loop.DrawnFrames(), 2u);
    // A tween moves something every frame: every frame is drawn.
    engine::Tweens::MoveX(label, 200.0f, 1.0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(loop.Frame());
    // One first frame, one for the moved label and three for the tween make 5 drawn. The frame
    // count is 3 + 1 + 3 = 7, since frames that are not drawn count too.
    EXPECT_EQ(loop.DrawnFrames(), 5u);
    EXPECT_EQ(engine::Engine::Instance().FrameCount(), 7u);
  }
  EXPECT_EQ(engine::Engine::Instance().renderer(), window.get()) << "the loop hands the window back";
  engine::Engine::Instance().SetRenderer(nullptr);
}

}  // namespace
