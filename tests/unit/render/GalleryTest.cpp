// The gallery scene, built from its layout and drawn headless into
// BUILD/screenshots/gallery.png for a person to look at.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "RenderFixture.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Layout.h"
#include "engine/render/sdl/Gallery.h"
#include "engine/render/sdl/Painter.h"

namespace {

class GalleryTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // Follows the base SetUp, which resets the engine, and precedes the scene load, after which
    // the test expects the canvas to carry a Gallery.
    engine::RegisterGalleryBehaviour();
  }
};

TEST_F(GalleryTest, ShowsEveryEffectAndEverySpriteAndSavesAScreenshot) {
  engine::SceneManager::LoadNow("Gallery");
  engine::Engine::Instance().Advance(0.1);
  engine::Node& canvas = engine::SceneManager::Canvas();
  auto* gallery = canvas.Get<engine::Gallery>();
  ASSERT_NE(gallery, nullptr);

  for (const char* m : {"Mosaic", "TwoPhoto", "BarVMask", "BarHMask", "CircleMask", "TwoBarVMask", "TwoBarHMask"}) {
    engine::Node* n = canvas.Find(std::string("List/Content/Effect_") + m + "/Picture");
    ASSERT_NE(n, nullptr) << m;
    EXPECT_EQ(n->image()->material, m);
  }
  auto names = engine::Gallery::SpriteNames();
  // Works on a copy of each name, since a slash would split the path given to Find: bg/main is
  // looked up as Sprite_bg.main.
  for (auto name : names) {
    std::replace(name.begin(), name.end(), '/', '.');
    EXPECT_NE(canvas.Find("List/Content/Sprite_" + name), nullptr) << name;
  }

  gallery->SetProgress(0.3f);
  auto dir = std::filesystem::path(VEX_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  auto file = dir / "gallery.png";
  // An earlier run's file must go first, or the size check below could pass on a stale picture.
  std::filesystem::remove(file);
  std::string error;
  ASSERT_TRUE(renderer->Screenshot(engine::SceneManager::World(), file, error)) << error;
  auto size = engine::Resources::PngSize(file);
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->x, 750);
  EXPECT_EQ(size->y, 1334);

  // Scrolled to the end, the last sprite is on screen.
  if (!names.empty()) {
    auto* list = canvas.Find("List")->scrollList();
    // Position 0 is the end of the list, so the offset, which is 0 at the top, must have grown.
    list->SetNormalizedPosition(0.0f);
    EXPECT_GT(list->offset(), 0.0f);
    ASSERT_TRUE(renderer->Screenshot(engine::SceneManager::World(), dir / "gallery_end.png", error)) << error;
  }
}

// Needs no scene: the parameters are computed for a bare Image, and its material picks which ones
// are set.
TEST_F(GalleryTest, EffectParametersFollowTheQuestionTime) {
  engine::Image img;
  img.material = engine::materials::kMosaic;
  engine::Gallery::ApplyEffectParams(img, 0.0f);
  EXPECT_FLOAT_EQ(img.GetFloat("_BlockNum"), 15.0f);
  engine::Gallery::ApplyEffectParams(img, 0.5f);
  // Fits 15 + 55 * 0.5^1.5 = 34.445, within the tolerance; a straight line from 15 to 70 blocks
  // would give 42.5 here.
  EXPECT_NEAR(img.GetFloat("_BlockNum"), 34.45f, 0.01f);
  img.material = engine::materials::kBarV;
  engine::Gallery::ApplyEffectParams(img, 0.0f);
  EXPECT_FLOAT_EQ(img.GetFloat("_Position"), 0.0f);
  engine::Gallery::ApplyEffectParams(img, 0.25f);
  // A quarter of the time already puts the bar at the middle of the picture.
  EXPECT_FLOAT_EQ(img.GetFloat("_Position"), 0.5f);
  img.material = engine::materials::kCircle;
  engine::Gallery::ApplyEffectParams(img, 0.0f);
  // The first circle starts centred on the right edge, halfway down.
  EXPECT_FLOAT_EQ(img.GetFloat("_Point1X"), 1.0f);
  EXPECT_FLOAT_EQ(img.GetFloat("_Point1Y"), 0.5f);
}

}  // namespace
