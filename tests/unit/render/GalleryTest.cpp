// The gallery scene, built from its layout, drawn headless and published as
// BUILD/screenshots/gallery.png for a person to look at, and checked where
// its tiles show the test picture and what each effect covers.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "RenderFixture.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Layout.h"
#include "engine/render/sdl/Gallery.h"
#include "engine/render/sdl/Painter.h"
#include "tests/fixtures/Screenshots.h"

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
  for (auto name : names) {
    std::replace(name.begin(), name.end(), '/', '.');
    EXPECT_NE(canvas.Find("List/Content/Sprite_" + name), nullptr) << name;
  }

  gallery->SetProgress(0.3f);
  const auto file = vextest::ScreenshotDraft("", "gallery");
  std::string error;
  ASSERT_TRUE(renderer->Screenshot(engine::SceneManager::World(), file, error)) << error;
  vextest::PublishScreenshot(file, "");
  auto size = engine::Resources::PngSize(file);
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->x, 750);
  EXPECT_EQ(size->y, 1334);
  // The test picture's pink dot (a fifth across, a third down) plain, in
  // blocks and in the first of two photos; the bars' white cover beside
  // what they let through; the titles and the effects' names written.
  const auto tile = [&](const char* effect, const char* what, const char* colour, int tolerance, float fx, float fy) {
    return vextest::On(canvas.Find(std::string("List/Content/Effect_") + effect + "/Picture"), what, colour, tolerance,
                       fx, fy);
  };
  std::vector<engine::Node*> labels = {canvas.Find("List/Content/SpritesTitle")};
  for (const char* name : {"Mosaic", "TwoPhoto", "BarVMask"})
    labels.push_back(canvas.Find(std::string("List/Content/EffectLabel_") + name));
  vextest::ExpectPicture(*renderer, engine::SceneManager::World(), "gallery",
                         {tile("None", "the plain picture's pink dot", "#FF8FB1", 24, 0.18f, 0.35f),
                          tile("Mosaic", "the pink dot in blocks", "#FF8FB1", 30, 0.18f, 0.35f),
                          tile("TwoPhoto", "the first photo's pink dot", "#FF8FB1", 24, 0.18f, 0.35f),
                          tile("BarVMask", "the vertical bar's cover", "#FFFFFF", 4, 0.2f, 0.5f),
                          tile("BarHMask", "the horizontal bar's cover", "#FFFFFF", 4, 0.5f, 0.2f)},
                         labels);

  // Scrolled to the end, the last sprite is on screen.
  if (!names.empty()) {
    auto* list = canvas.Find("List")->scrollList();
    list->SetNormalizedPosition(0.0f);
    EXPECT_GT(list->offset(), 0.0f);
    const auto end = vextest::ScreenshotDraft("", "gallery_end");
    ASSERT_TRUE(renderer->Screenshot(engine::SceneManager::World(), end, error)) << error;
    vextest::PublishScreenshot(end, "");
    const auto* last = canvas.Find("List/Content")->children().back().get();
    const engine::Rect r = last->CanvasRect();
    EXPECT_LE(r.y + r.h, 1334.0f) << last->name() << " on screen";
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
