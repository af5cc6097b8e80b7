// The painter's sprites: one copy each, let go least recently drawn first
// once they pass their budget, never while a frame still draws them.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Components.h"
#include "engine/render/sdl/Painter.h"
#include "engine/render/sdl/SpriteCache.h"
#include "RenderFixture.h"
#include "tests/fixtures/TempDir.h"

namespace {

using engine::Painter;

// Large sprites of the game, 2 to 4 MB each as pixels, some 29 MB together.
const std::vector<std::string> kLarge = {
    "bg/main",         "bg/quiz",        "answerScreen/veil",          "popup/exchange_heart_base", "popup/exchange_coin_base",
    "popup/base_l",    "score/result_base", "answer/continue_base", "answerScreen/panel", "images/login/loginbonus_base"};

std::size_t Bytes(const std::string& sprite) {
  const auto size = engine::Resources::SpriteSize(sprite);
  return size ? static_cast<std::size_t>(size->x) * static_cast<std::size_t>(size->y) * 4 : 0;
}

class SpriteCacheTest : public RenderTest {
 protected:
  // One node a sprite, at the sprite's own size unless `scale` says otherwise.
  void Show(const std::vector<std::string>& sprites, float scale = 1.0f) {
    root = std::make_unique<engine::Node>("Root");
    root->SetSize({engine::kCanvasWidth, engine::kCanvasHeight});
    for (const auto& s : sprites) {
      auto& node = root->CreateChild(s);
      const auto size = engine::Resources::SpriteSize(s);
      ASSERT_TRUE(size) << s;
      node.SetSize({size->x * scale, size->y * scale});
      // A pixel off the centre, so that no opaque sprite covers the whole
      // canvas (which would leave those under it undrawn).
      node.SetPosition({1.0f, 0.0f});
      node.AddImage().sprite = s;
    }
  }
  Painter& painter() { return renderer->painter(); }
};

TEST_F(SpriteCacheTest, ASpriteDrawnAtItsSizeIsKeptOnceAsItsTexture) {
  Show({"bg/main"});
  Render();
  EXPECT_EQ(painter().SpriteBytes(), Bytes("bg/main"));
  Render();
  EXPECT_EQ(painter().SpriteBytes(), Bytes("bg/main"));
}

TEST_F(SpriteCacheTest, ASpriteDrawnScaledKeepsOnlyItsTextureAndTheSmoothCopy) {
  // The smooth copy is made from the texture's own pixels: no second copy
  // of the sprite is read or kept.
  Show({"answerScreen/seikai001"}, 0.5f);
  const auto size = engine::Resources::SpriteSize("answerScreen/seikai001");
  const std::size_t copy = static_cast<std::size_t>(std::lround(size->x * 0.5f)) *
                           static_cast<std::size_t>(std::lround(size->y * 0.5f)) * 4;
  for (int frame = 0; frame < 2; ++frame) {
    Render();
    EXPECT_EQ(painter().SpriteBytes(), Bytes("answerScreen/seikai001"));
    EXPECT_EQ(painter().ScaledBytes(), copy);
  }
}

TEST_F(SpriteCacheTest, UnusedSpritesGoLeastRecentlyDrawnFirstOverTheBudget) {
  std::size_t all = 0;
  for (const auto& s : kLarge) all += Bytes(s);
  ASSERT_GT(all, Painter::kSpriteBudgetBytes) << "the fixture must pass the budget";

  // One large sprite a frame: the cache stays within its budget and keeps
  // the latest ones.
  for (const auto& s : kLarge) {
    Show({s});
    Render();
    EXPECT_LE(painter().SpriteBytes(), Painter::kSpriteBudgetBytes) << s;
  }
  const std::size_t kept = painter().SpriteBytes();
  Show({kLarge.back()});
  Render();
  EXPECT_EQ(painter().SpriteBytes(), kept) << "the last sprite drawn was still there";

  // A frame that shows more than the budget keeps every one of them, and
  // draws them all.
  Show(kLarge);
  Render();
  EXPECT_EQ(painter().SpriteBytes(), all);
  const engine::Color beforeNext = At(375, 40);
  Render();
  EXPECT_EQ(painter().SpriteBytes(), all);
  EXPECT_EQ(At(375, 40), beforeNext);
}

TEST_F(SpriteCacheTest, ASpriteOfOneColourKeepsNoTextureUntilAnEffectNeedsOne) {
  // The dimming veil under every popup is a canvas-sized sprite of one
  // translucent colour: drawn plainly it is a filled rectangle, and an
  // effect that needs its texture gets one of that colour, drawn the same.
  Show({"popup/dim"});
  Background(engine::Color::White());
  engine::Image& veil = *root->children().front()->image();
  Render();
  EXPECT_EQ(painter().SpriteBytes(), 0u);
  const engine::Color plain = At(375, 667);
  // #4B3A5D at 140 / 255 over white.
  EXPECT_TRUE(Near(plain, engine::Color{156, 146, 166, 255}, 1));

  struct Case {
    const char* material;
    std::vector<std::pair<const char*, float>> params;
  };
  const std::vector<Case> cases = {
      {engine::materials::kBarV, {{"_Position", 0.5f}, {"_Width", 1.0f}}},
      {engine::materials::kTwoBarH, {{"_Position", 0.25f}, {"_Position2", 0.75f}, {"_Width", 0.5f}}},
      {engine::materials::kCircle, {{"_Point1X", 0.5f}, {"_Point1Y", 0.5f}, {"_Point2X", 0.5f}, {"_Point2Y", 0.5f},
                                    {"_Radius", 0.2f}}},
  };
  for (const Case& c : cases) {
    veil.material = c.material;
    veil.ClearFloats();
    for (const auto& [name, value] : c.params) veil.SetFloat(name, value);
    Render();
    // Blending a texture rounds a level or two apart from filling.
    EXPECT_TRUE(Near(At(375, 667), plain, 2)) << c.material;
    EXPECT_EQ(painter().SpriteBytes(), Bytes("popup/dim")) << c.material;
  }
}

// The process's resident memory, and its peak since the last ResetPeak(),
// in bytes (from the kernel's own figures for this process).
std::size_t StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stoull(line.substr(std::strlen(field))) * 1024;
  return 0;
}
bool ResetPeak() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

TEST_F(SpriteCacheTest, SpritesUnderACoverAreLetGoOnceAndNotPreparedAgain) {
  // A full-screen panel comes over more sprites than the budget (a video
  // over a screen): those under it are not drawn, so they may go, but they
  // are not decoded again for every frame.
  std::size_t all = 0;
  for (const auto& s : kLarge) all += Bytes(s);
  Show(kLarge);
  // One of them also as a sky over the whole canvas, under the others:
  // under the cover it hides nothing that shows, and is not read back
  // either.
  auto& sky = root->CreateChild("Sky");
  sky.SetSiblingIndex(0);
  sky.SetSize({engine::kCanvasWidth, engine::kCanvasHeight});
  sky.AddImage().sprite = "bg/main";
  Render();
  ASSERT_EQ(painter().SpriteBytes(), all);
  auto& cover = root->CreateChild("Cover");
  cover.SetSize({engine::kCanvasWidth, engine::kCanvasHeight});
  cover.AddPanel().fill = engine::Color{40, 90, 200, 255};
  Render();
  EXPECT_LE(painter().SpriteBytes(), Painter::kSpriteBudgetBytes);
  // The frames after it hold no more at their peak than before them: the
  // sprites let go (some 17 MB) are not read back for each frame.
  ASSERT_TRUE(ResetPeak());
  const std::size_t before = StatusBytes("VmRSS:");
  for (int frame = 0; frame < 10; ++frame) Render();
  const std::size_t peak = StatusBytes("VmHWM:");
  EXPECT_LE(painter().SpriteBytes(), Painter::kSpriteBudgetBytes);
  EXPECT_LT(peak, before + (4u << 20)) << "the peak rose by " << (peak - before) / 1024 << " KB";
  EXPECT_EQ(At(375, 667), (engine::Color{40, 90, 200, 255}));

  // Once it goes, every sprite is drawn again.
  cover.SetActive(false);
  Render();
  EXPECT_EQ(painter().SpriteBytes(), all);
}

TEST_F(SpriteCacheTest, DecodedFilesWaitingForTheirTexturesHoldNoMemory) {
  // A screen of many large sprites at once: at its peak the frame holds
  // their textures and about one file being copied in, not every file the
  // workers have read ahead.
  std::size_t all = 0, largest = 0;
  for (const auto& s : kLarge) {
    all += Bytes(s);
    largest = std::max(largest, Bytes(s));
  }
  Show(kLarge);
  ASSERT_TRUE(ResetPeak());
  const std::size_t before = StatusBytes("VmRSS:");
  Render();
  const std::size_t peak = StatusBytes("VmHWM:");
  EXPECT_EQ(painter().SpriteBytes(), all);
  EXPECT_LT(peak, before + all + largest)
      << "the peak passed the textures by " << (peak - before - all) / 1024 << " KB";
}

TEST_F(SpriteCacheTest, PreparedSpritesDrawAsSpritesLoadedOneByOne) {
  // The renderer decodes a frame's new sprites together first (more of them
  // than its workers may hold at once), with the smooth copies for the sizes
  // they are drawn at; the same tree drawn by a painter that loads them as
  // it meets them looks the same.
  std::vector<std::string> sprites = kLarge;
  for (const char* s : {"top/election_plate", "quiz/question_card", "answerScreen/seikai001", "icons/coin"})
    sprites.push_back(s);
  Show(sprites, 0.9f);
  // One sprite at a second size: a copy for each.
  auto& small = root->CreateChild("SmallCoin");
  small.SetSize({23, 23});
  small.SetPosition({-200.0f, 300.0f});
  small.AddImage().sprite = "icons/coin";
  Render();
  engine::OffscreenRenderer other;
  other.painter().DrawFrame(*root, std::nullopt);
  for (int y = 0; y < 1334; ++y)
    for (int x = 0; x < 750; ++x) ASSERT_EQ(At(x, y), other.Pixel(x, y)) << x << "," << y;
}

// A 16 x 16 picture of one opaque colour, as RGBA bytes.
std::vector<std::uint8_t> Solid(engine::Color c) {
  std::vector<std::uint8_t> px;
  for (int i = 0; i < 16 * 16; ++i) px.insert(px.end(), {c.r, c.g, c.b, 255});
  return px;
}

TEST(SpriteDecodedForm, IsDrawnOnlyWhileItWasMadeFromThePngAsItIsNow) {
  namespace fs = std::filesystem;
  const fs::path generated = vextest::TestDir("sprite-decoded-form");
  fs::create_directories(generated / "sprites");
  const fs::path png = generated / "sprites" / "swatch.png";
  const engine::Color red{220, 30, 30, 255}, green{30, 200, 60, 255}, blue{40, 60, 230, 255};
  std::string error;
  ASSERT_TRUE(engine::WritePng(png.string(), 16, 16, Solid(red).data(), 16 * 4, error)) << error;
  // A decoded form made from this PNG, though with other pixels: which one
  // is drawn shows which was read.
  ASSERT_TRUE(engine::sprite_cache::Write(png, Solid(green).data(), 16, 16, error)) << error;

  engine::Resources::SetGeneratedRoot(generated);
  auto draw = [&] {
    engine::OffscreenRenderer renderer;  // a fresh sprite cache each time
    engine::Node root("Root");
    root.SetSize({engine::kCanvasWidth, engine::kCanvasHeight});
    auto& node = root.CreateChild("Swatch");
    node.SetSize({16, 16});
    node.AddImage().sprite = "swatch";
    renderer.Render(root);
    return renderer.Pixel(375, 667);
  };
  EXPECT_EQ(draw(), green);

  // The PNG changed since (here by time alone, the same size): the PNG is drawn.
  fs::last_write_time(png, fs::last_write_time(png) + std::chrono::seconds(1));
  EXPECT_EQ(draw(), red);
  // Another picture of another size in its place: the PNG too.
  std::vector<std::uint8_t> wide;
  for (int i = 0; i < 32 * 16; ++i) wide.insert(wide.end(), {blue.r, blue.g, blue.b, 255});
  ASSERT_TRUE(engine::WritePng(png.string(), 32, 16, wide.data(), 32 * 4, error)) << error;
  EXPECT_EQ(draw(), blue);
  // A decoded form cut short is not read either.
  std::vector<std::uint8_t> wideGreen;
  for (int i = 0; i < 32 * 16; ++i) wideGreen.insert(wideGreen.end(), {green.r, green.g, green.b, 255});
  ASSERT_TRUE(engine::sprite_cache::Write(png, wideGreen.data(), 32, 16, error)) << error;
  EXPECT_EQ(draw(), green);
  fs::resize_file(engine::sprite_cache::PathFor(png), fs::file_size(engine::sprite_cache::PathFor(png)) - 4);
  EXPECT_EQ(draw(), blue);
  engine::Resources::Reset();
  fs::remove_all(generated);
}

}  // namespace
