// What the painter draws for each kind of component, read back from the
// software renderer's picture.
#include "RenderFixture.h"
#include "engine/core/Components.h"
#include "engine/render/sdl/Painter.h"

#include <cmath>
#include <cstdlib>

using engine::Color;
using engine::Node;

namespace {

const Color kBack{0x10, 0x10, 0x10, 0xFF};
const Color kPink{0xFF, 0x6F, 0xA5, 0xFF};
const Color kWhite = Color::White();

class DrawingTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Background(kBack);
  }
  // A child with its top-left corner at canvas (x, y).
  Node& Box(Node& parent, const std::string& name, float x, float y, float w, float h) {
    Node& n = parent.CreateChild(name);
    n.SetSize({w, h});
    engine::Rect pr = parent.CanvasRect();
    n.SetPosition({x + w / 2 - (pr.x + pr.w / 2), (pr.y + pr.h / 2) - (y + h / 2)});
    return n;
  }
};

TEST_F(DrawingTest, RoundedPanelWithGradientBorderAndShadow) {
  Node& card = Box(*root, "Card", 100, 100, 400, 200);
  auto& p = card.AddPanel();
  p.gradientTop = Color{0xFF, 0x00, 0x00, 0xFF};
  p.gradientBottom = Color{0x00, 0x00, 0xFF, 0xFF};
  p.cornerRadius = 40;
  p.borderColor = kWhite;
  p.borderWidth = 4;
  p.shadowColor = Color{0xFF, 0xFF, 0x00, 0xFF};
  p.shadowOffset = {0, 10};
  p.shadowBlur = 16;
  Render();
  EXPECT_TRUE(Near(At(300, 110), Color{0xF2, 0x00, 0x0D, 0xFF}, 12));  // top: red
  EXPECT_TRUE(Near(At(300, 290), Color{0x0D, 0x00, 0xF2, 0xFF}, 12));  // bottom: blue
  EXPECT_TRUE(Near(At(300, 200), Color{0x80, 0x00, 0x80, 0xFF}, 12));  // middle: between
  EXPECT_TRUE(Near(At(300, 101), kWhite, 20));                         // the border
  EXPECT_TRUE(Near(At(103, 103), kBack, 40));                          // the round corner is cut
  // The shadow shows below the card and fades away.
  Color below = At(300, 306);
  EXPECT_GT(below.r, 0x60);
  EXPECT_GT(below.g, 0x60);
  EXPECT_TRUE(Near(At(300, 340), kBack, 4));
}

TEST_F(DrawingTest, RoundedGradientsRunThroughTheirCornersWithoutSeams) {
  // A pill: its round ends take the whole height, so each row of an end must
  // have the colour of the same row of the straight middle.
  Node& pill = Box(*root, "Pill", 100, 100, 400, 88);
  auto& p = pill.AddPanel();
  p.gradientTop = Color{0xFF, 0x8F, 0xBA, 0xFF};
  p.gradientBottom = Color{0xC0, 0x30, 0x60, 0xFF};
  p.cornerRadius = 44;
  Render();
  for (int y = 110; y < 178; ++y) {
    const Color middle = At(300, y);
    // Columns well inside the left end at this row.
    EXPECT_TRUE(Near(At(144 - 4, y), middle, 1)) << "row " << y;
    EXPECT_TRUE(Near(At(456 + 3, y), middle, 1)) << "row " << y;
  }
  // The gradient itself runs smoothly: neighbouring rows differ by a step.
  for (int y = 101; y < 187; ++y) EXPECT_LE(std::abs(At(300, y).r - At(300, y - 1).r), 2) << "row " << y;
}

TEST_F(DrawingTest, ShadowsFollowTheRoundedShape) {
  // A pill's shadow (no offset) reaches as far out around its round ends as
  // above its straight part: its outline is the pill's, grown.
  root->panel()->fill = kWhite;
  Node& pill = Box(*root, "Pill", 100, 100, 216, 88);
  auto& p = pill.AddPanel();
  p.fill = kPink;
  p.cornerRadius = 44;
  p.shadowColor = Color{0x78, 0x3C, 0x8C, 0x2E};
  p.shadowBlur = 16;
  Render();
  auto reach = [&](float cx, float cy, float dx, float dy, float from) {
    float last = from;
    for (float d = from; d < from + 60; d += 0.25f)
      if (!Near(At(static_cast<int>(cx + dx * d), static_cast<int>(cy + dy * d)), kWhite, 0)) last = d;
    return last;
  };
  const float above = reach(208, 100, 0, -1, 0);
  const float d = 0.70710678f;
  const float aroundLeft = reach(144, 144, -d, -d, 44), aroundRight = reach(272, 144, d, d, 44);
  EXPECT_GT(above, 8);
  EXPECT_NEAR(aroundLeft - 44, above, 1.5f);
  EXPECT_NEAR(aroundRight - 44, above, 1.5f);
}

TEST_F(DrawingTest, AFadingGroupIsDrawnAsOnePicture) {
  // Two opaque squares overlapping in a group at half opacity: where they
  // overlap only the upper one shows through, at half strength.
  const Color red{0xFF, 0x00, 0x00, 0xFF}, blue{0x00, 0x00, 0xFF, 0xFF};
  Node& group = Box(*root, "Group", 100, 100, 300, 300);
  group.SetOpacity(0.5f);
  Box(group, "Under", 100, 100, 200, 200).AddPanel().fill = red;
  Box(group, "Over", 200, 200, 200, 200).AddPanel().fill = blue;
  // A translucent part fades with the rest: a quarter of white where nothing
  // is under it.
  Node& veil = Box(group, "Veil", 100, 320, 100, 60);
  veil.AddPanel().fill = Color{0xFF, 0xFF, 0xFF, 0x80};
  Render();
  auto half = [](Color c, float a) {
    auto mix = [a](int x, int back) { return static_cast<std::uint8_t>(std::lround(x * a + back * (1 - a))); };
    return Color{mix(c.r, kBack.r), mix(c.g, kBack.g), mix(c.b, kBack.b), 0xFF};
  };
  EXPECT_TRUE(Near(At(250, 250), half(blue, 0.5f), 3));  // the overlap
  EXPECT_TRUE(Near(At(150, 150), half(red, 0.5f), 3));
  EXPECT_TRUE(Near(At(350, 350), half(blue, 0.5f), 3));
  EXPECT_TRUE(Near(At(150, 350), half(kWhite, 0.25f), 3));
  EXPECT_TRUE(Near(At(450, 150), kBack, 1));  // outside the group

  // Groups nest, and a group at full opacity draws as before.
  Node& inner = Box(group, "Inner", 300, 100, 100, 100);
  inner.SetOpacity(0.5f);
  Box(inner, "A", 300, 100, 100, 100).AddPanel().fill = red;
  Box(inner, "B", 300, 100, 100, 100).AddPanel().fill = blue;
  Render();
  EXPECT_TRUE(Near(At(350, 150), half(blue, 0.25f), 3));
  group.SetOpacity(1.0f);
  Render();
  EXPECT_TRUE(Near(At(250, 250), blue, 1));
  EXPECT_TRUE(Near(At(350, 150), half(blue, 0.5f), 3));
}

TEST_F(DrawingTest, AGroupGrowingAsItFadesInKeepsToOneLayerSize) {
  // A popup scaling up while it fades in, with a fading part of its own:
  // its groups cover another area at every frame, yet the layers they are
  // drawn into all have one size (a GL renderer keeps a framebuffer, and a
  // texture in it, for every size ever drawn into), and each frame still
  // shows the group as one picture.
  const Color red{0xFF, 0x00, 0x00, 0xFF}, blue{0x00, 0x00, 0xFF, 0xFF};
  auto half = [](Color c, float a) {
    auto mix = [a](int x, int back) { return static_cast<std::uint8_t>(std::lround(x * a + back * (1 - a))); };
    return Color{mix(c.r, kBack.r), mix(c.g, kBack.g), mix(c.b, kBack.b), 0xFF};
  };
  Node& popup = root->CreateChild("Popup");
  popup.SetOpacity(0.5f);
  Node& under = popup.CreateChild("Under");
  under.AddPanel().fill = red;
  Node& over = popup.CreateChild("Over");
  over.AddPanel().fill = blue;
  Node& badge = popup.CreateChild("Badge");
  badge.SetOpacity(0.5f);
  Node& a = badge.CreateChild("A");
  a.AddPanel().fill = blue;
  Node& b = badge.CreateChild("B");
  b.AddPanel().fill = red;
  const Color mixed{0x80, 0x00, 0x7F, 0xFF};  // red at half over blue
  for (int frame = 0; frame < 40; ++frame) {
    const float side = 200.0f + 10.0f * static_cast<float>(frame);
    popup.SetSize({side, side});
    under.SetSize({side * 0.75f, side * 0.75f});
    under.SetPosition({-side / 8, side / 8});
    over.SetSize({side * 0.75f, side * 0.75f});
    over.SetPosition({side / 8, -side / 8});
    for (Node* n : {&badge, &a, &b}) n->SetSize({side / 10, side / 10});
    Render();
    // Where the squares overlap only the upper one shows; the badge is a
    // group of its own in the middle.
    const int d = static_cast<int>(side / 6), e = static_cast<int>(side / 3);
    ASSERT_TRUE(Near(At(375 + d, 667 + d), half(blue, 0.5f), 3)) << "frame " << frame;
    ASSERT_TRUE(Near(At(375 - e, 667 - e), half(red, 0.5f), 3)) << "frame " << frame;
    ASSERT_TRUE(Near(At(375, 667), half(mixed, 0.5f), 3)) << "frame " << frame;
  }
  EXPECT_EQ(renderer->painter().LayerSizes().size(), 1u);
}

TEST_F(DrawingTest, OnlyWhatAnOpaqueFullCanvasLayerHidesIsLeftOut) {
  // Under the background sits a red card; over it a full-canvas layer. When
  // the layer hides the canvas the card is not seen; when it does not
  // (translucent, clipped to a list, a button that shrinks when pressed)
  // the card shows through or around it.
  struct Case {
    const char* what;
    float opacity;
    bool clipped, button;
    bool cardSeen;
  };
  const Case cases[] = {{"opaque layer", 1.0f, false, false, false},
                        {"translucent layer", 0.5f, false, false, true},
                        {"layer in a small list", 1.0f, true, false, true},
                        {"pressed button layer", 1.0f, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    root = std::make_unique<Node>("Root");
    root->SetSize({engine::kCanvasWidth, engine::kCanvasHeight});
    Background(kBack);
    // In the corner, where a pressed layer (0.96 of its size) leaves a margin.
    Box(*root, "Card", 0, 0, 12, 12).AddPanel().fill = Color{0xFF, 0x00, 0x00, 0xFF};
    Node* parent = root.get();
    if (c.clipped) {
      Node& list = Box(*root, "List", 200, 200, 100, 100);
      Node& content = Box(list, "Content", 200, 200, 100, 100);
      list.AddScrollList().SetContent(&content);
      parent = &content;
    }
    Node& layer = Box(*parent, "Layer", 0, 0, engine::kCanvasWidth, engine::kCanvasHeight);
    layer.AddPanel().fill = Color{0x00, 0x80, 0x00, 0xFF};
    layer.SetOpacity(c.opacity);
    if (c.button) layer.AddButton().SetPressed(true);
    Box(*root, "Above", 400, 10, 60, 60).AddPanel().fill = kPink;
    Render();
    EXPECT_EQ(At(5, 5).r > 0x60, c.cardSeen) << At(5, 5).ToString();
    EXPECT_TRUE(Near(At(430, 40), kPink, 2));  // what comes after is drawn
    if (!c.clipped && !c.cardSeen) {
      EXPECT_TRUE(Near(At(300, 600), Color{0x00, 0x80, 0x00, 0xFF}, 2));
    }
  }
}

TEST_F(DrawingTest, GroupOpacityMultipliesDownTheTree) {
  Node& group = Box(*root, "Group", 0, 0, 750, 1334);
  group.SetOpacity(0.5f);
  Node& inner = Box(group, "Inner", 100, 100, 100, 100);
  inner.AddPanel().fill = kWhite;
  inner.SetOpacity(0.5f);
  Node& hidden = Box(*root, "Hidden", 300, 100, 100, 100);
  hidden.AddPanel().fill = kWhite;
  hidden.SetActive(false);
  Render();
  // A quarter of white over the background.
  Color c = At(150, 150);
  EXPECT_NEAR(c.r, 0x10 + (0xFF - 0x10) / 4, 4);
  EXPECT_TRUE(Near(At(350, 150), kBack, 1));
}

TEST_F(DrawingTest, FillBarFillsItsAmountInItsDirection) {
  struct Case {
    engine::FillDirection dir;
    int fx, fy;  // a point that must be filled
    int bx, by;  // a point that must show the back colour
  };
  const Case cases[] = {{engine::FillDirection::LeftToRight, 120, 150, 280, 150},
                        {engine::FillDirection::RightToLeft, 280, 150, 120, 150},
                        {engine::FillDirection::BottomToTop, 200, 190, 200, 110},
                        {engine::FillDirection::TopToBottom, 200, 110, 200, 190}};
  Node& bar = Box(*root, "Bar", 100, 100, 200, 100);
  auto& f = bar.AddFillBar();
  f.fillColor = kPink;
  f.backColor = kWhite;
  f.SetAmount(0.4f);
  for (const Case& c : cases) {
    f.direction = c.dir;
    Render();
    EXPECT_TRUE(Near(At(c.fx, c.fy), kPink, 2)) << static_cast<int>(c.dir);
    EXPECT_TRUE(Near(At(c.bx, c.by), kWhite, 2)) << static_cast<int>(c.dir);
  }
}

TEST_F(DrawingTest, ScrollListClipsItsContent) {
  Node& list = Box(*root, "List", 100, 100, 300, 200);
  Node& content = Box(list, "Content", 100, 100, 300, 600);
  Node& row = Box(content, "Row", 100, 250, 300, 100);  // half inside, half below the list
  row.AddPanel().fill = kPink;
  list.AddScrollList().SetContent(&content);
  Render();
  EXPECT_TRUE(Near(At(200, 280), kPink, 2));
  EXPECT_TRUE(Near(At(200, 320), kBack, 2));
  // Scrolled up by 100, the row is wholly inside.
  list.scrollList()->SetOffset(100);
  Render();
  EXPECT_TRUE(Near(At(200, 160), kPink, 2));
  EXPECT_TRUE(Near(At(200, 240), kPink, 2));
  EXPECT_TRUE(Near(At(200, 260), kBack, 2));
}

TEST_F(DrawingTest, ButtonsShowTheirStateAndTogglesTheirCheckmark) {
  Node& b = Box(*root, "Button", 100, 100, 200, 100);
  b.AddPanel().fill = kWhite;
  b.AddButton();
  Node& t = Box(*root, "Toggle", 400, 100, 200, 100);
  t.AddPanel().fill = kWhite;
  t.AddToggle();
  Box(t, "Checkmark", 450, 120, 60, 60).AddPanel().fill = kPink;
  Render();
  EXPECT_TRUE(Near(At(102, 150), kWhite, 2));
  EXPECT_TRUE(Near(At(480, 150), kWhite, 2));  // off: no checkmark

  b.button()->SetPressed(true);
  t.toggle()->SetIsOn(true);
  Render();
  // Pressed: 0.96 of the size (the left edge moves in by 4) and darker.
  EXPECT_TRUE(Near(At(102, 150), kBack, 2));
  EXPECT_TRUE(Near(At(200, 150), Color{235, 235, 235, 255}, 2));
  EXPECT_TRUE(Near(At(480, 150), kPink, 2));

  b.button()->SetPressed(false);
  b.button()->interactable = false;
  Render();
  EXPECT_LT(At(200, 150).r, 200);  // the disabled tint, half transparent
}

TEST_F(DrawingTest, SpritesDrawByNameAndKeepTheirAspectWhenAsked) {
  // A generated sprite; the asset build makes them.
  auto size = engine::Resources::SpriteSize("icons/coin");
  if (!size) GTEST_SKIP() << "sprites not built";
  Node& n = Box(*root, "Coin", 100, 100, 400, 100);
  auto& img = n.AddImage();
  img.sprite = "icons/coin";
  img.preserveAspect = true;
  Render();
  // A square picture in a wide box: drawn 100 x 100 in the middle.
  EXPECT_FALSE(Near(At(300, 150), kBack, 2));
  EXPECT_TRUE(Near(At(110, 150), kBack, 2));
  img.tint = Color{0, 0, 0, 255};
  Render();
  Color c = At(300, 150);
  EXPECT_LE(c.r + c.g + c.b, 3 * 0x10 + 6);
  // An unknown sprite draws nothing and does not fail.
  img.sprite = "no/such_sprite";
  Render();
  EXPECT_TRUE(Near(At(300, 150), kBack, 1));
}

}  // namespace
