// Background sizing for screens of other shapes than the reference canvas.
#include "RenderFixture.h"
#include "game/ui/BgImage.h"

using vexilora::BgImage;

namespace {

TEST(BgImageSizeTest, CoversScreensOfEveryShapeWithoutDistortion) {
  struct Case {
    const char* name;
    float w, h;
    float width, height;
  };
  const Case cases[] = {
      // Just wider than the reference: a hair wider than the canvas.
      {"1080 x 1920", 1080, 1920, 750.375f, 1334.0f},
      // A tall phone: the canvas width, taller.
      {"1125 x 2436", 1125, 2436, 750.0f, 1624.0f},
      // A tablet: the canvas height, wider.
      {"1536 x 2048", 1536, 2048, 1000.5f, 1334.0f},
      {"the reference itself", 750, 1334, 750.0f, 1334.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Vec2 s = BgImage::CoverSize(c.w, c.h);
    EXPECT_NEAR(s.x, c.width, 0.2f);
    EXPECT_NEAR(s.y, c.height, 0.2f);
    // Never smaller than the canvas, so the screen is always covered.
    EXPECT_GE(s.x, 749.99f);
    EXPECT_GE(s.y, 1333.99f);
  }
}

class BgImageTest : public RenderTest {};

TEST_F(BgImageTest, SizesItsWidgetFromTheScreenWhenItStarts) {
  engine::Screen::SetSize({1536, 2048});
  engine::Node& bg = engine::SceneManager::Canvas().CreateChild("Bg");
  bg.SetSize({750, 1334});
  auto& b = bg.AddBehaviour<BgImage>();
  b.DoLoad();
  EXPECT_FLOAT_EQ(bg.size().x, 750.0f);  // nothing before the start
  engine::Engine::Instance().Frame(1.0 / 60);
  EXPECT_NEAR(bg.size().x, 1000.5f, 0.2f);
  EXPECT_NEAR(bg.size().y, 1334.0f, 0.01f);
}

}  // namespace
