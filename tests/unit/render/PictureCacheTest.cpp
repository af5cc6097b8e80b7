// The smooth copies the software renderer draws pictures at other sizes
// with, and the run-time pictures the painter holds: a scale animation does
// not make a copy a frame, a picture at rest looks as a still frame does,
// the copies keep to their budget, and a picture the game lets go is let go.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/core/Components.h"
#include "engine/core/Texture.h"
#include "engine/render/sdl/Painter.h"

namespace {

using engine::Painter;

std::size_t CopyBytes(engine::Vec2 size) {
  return static_cast<std::size_t>(std::lround(size.x)) * static_cast<std::size_t>(std::lround(size.y)) * 4;
}

class PictureCacheTest : public RenderTest {
 protected:
  engine::Node& Picture(const std::string& sprite, engine::Vec2 size) {
    engine::Node& node = root->CreateChild(sprite);
    node.SetSize(size);
    node.SetPosition({1.0f, 0.0f});  // no opaque picture hides the canvas
    node.AddImage().sprite = sprite;
    return node;
  }
  Painter& painter() { return renderer->painter(); }
  // Every 7th pixel of this frame equals that of a painter that draws the
  // tree once (a still frame: the look before any animation ran).
  void ExpectLooksAsAStillFrame() {
    engine::OffscreenRenderer still;
    still.Render(*root);
    for (int y = 0; y < 1334; y += 7)
      for (int x = 0; x < 750; x += 7) ASSERT_EQ(At(x, y), still.Pixel(x, y)) << x << "," << y;
  }
};

TEST_F(PictureCacheTest, AScaleAnimationMakesNoCopyAFrameAndLooksAsBeforeOnceAtRest) {
  const auto native = engine::Resources::SpriteSize("popup/base_l");
  ASSERT_TRUE(native);
  engine::Node& popup = Picture("popup/base_l", *native * 0.5f);
  Render();  // just appeared: a copy at its first size
  const std::size_t first = CopyBytes(*native * 0.5f);
  EXPECT_EQ(painter().ScaledBytes(), first);
  EXPECT_FALSE(painter().DrewResizing());

  // Growing a little every frame: drawn from the source, no copy kept.
  engine::Vec2 size = *native * 0.5f;
  for (int frame = 0; frame < 20; ++frame) {
    size = size * 1.02f;
    popup.SetSize(size);
    Render();
    EXPECT_EQ(painter().ScaledBytes(), first) << frame;
    EXPECT_TRUE(painter().DrewResizing()) << frame;
  }

  // At rest: after a few frames at one size it has its copy, and looks as
  // a still frame of that size does.
  for (int frame = 0; frame < 4; ++frame) Render();
  EXPECT_FALSE(painter().DrewResizing());
  EXPECT_EQ(painter().ScaledBytes(), first + CopyBytes(size));
  ExpectLooksAsAStillFrame();
}

TEST_F(PictureCacheTest, CopiesKeepToTheirBudgetButNeverDropWhatTheFrameDraws) {
  const std::vector<std::string> sprites = {"bg/main", "bg/quiz", "popup/base_l", "score/result_base",
                                            "answerScreen/panel", "images/login/loginbonus_base"};
  std::size_t all = 0;
  std::vector<engine::Vec2> sizes;
  for (const auto& s : sprites) {
    const auto native = engine::Resources::SpriteSize(s);
    ASSERT_TRUE(native) << s;
    sizes.push_back(*native * 0.8f);
    all += CopyBytes(sizes.back());
  }
  ASSERT_GT(all, Painter::kScaledBudgetBytes) << "the fixture must pass the budget";

  // One picture a frame: the older copies go past the budget, least
  // recently drawn first; this frame's stays.
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    root = std::make_unique<engine::Node>("Root");
    root->SetSize({engine::kCanvasWidth, engine::kCanvasHeight});
    Picture(sprites[i], sizes[i]);
    Render();
    EXPECT_LE(painter().ScaledBytes(), std::max(Painter::kScaledBudgetBytes, CopyBytes(sizes[i]))) << sprites[i];
  }
  // All of them in one frame: every copy is kept while frames draw them.
  root = std::make_unique<engine::Node>("Root");
  root->SetSize({engine::kCanvasWidth, engine::kCanvasHeight});
  for (std::size_t i = 0; i < sprites.size(); ++i) Picture(sprites[i], sizes[i]);
  for (int frame = 0; frame < 3; ++frame) {
    Render();
    EXPECT_EQ(painter().ScaledBytes(), all) << frame;
  }
  ExpectLooksAsAStillFrame();
}

TEST_F(PictureCacheTest, ARunTimePictureGoesWithTheGamesLastHandle) {
  auto picture = std::make_shared<engine::Texture>();
  picture->width = picture->height = 64;
  picture->rgba.assign(64 * 64 * 4, 0);
  for (std::size_t i = 0; i < picture->rgba.size(); i += 4) {
    picture->rgba[i] = static_cast<std::uint8_t>(i / 4 % 64 * 4);  // a ramp: not one colour
    picture->rgba[i + 3] = 255;
  }
  std::weak_ptr<const engine::Texture> held = picture;
  engine::Node& plain = root->CreateChild("Plain");
  plain.SetSize({64, 64});
  plain.AddImage().texture = picture;
  engine::Node& scaled = root->CreateChild("Scaled");
  scaled.SetSize({32, 32});
  scaled.AddImage().texture = picture;
  scaled.image()->material = engine::materials::kMosaic;
  engine::Node& small = root->CreateChild("Small");
  small.SetSize({40, 40});
  small.AddImage().texture = picture;
  picture.reset();
  Render();
  EXPECT_GT(painter().ScaledBytes(), 0u);

  // The screen lets the picture go: so does the painter, with its copies.
  for (engine::Node* n : {&plain, &scaled, &small}) n->RemoveImage();
  Render();
  EXPECT_TRUE(held.expired());
  EXPECT_EQ(painter().ScaledBytes(), 0u);
}

}  // namespace
