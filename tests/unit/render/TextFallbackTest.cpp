// Characters the main faces lack, measured and drawn from a fallback face
// once one is given. The desktop's faces lack Georgian; DejaVu Sans (which
// fontconfig brings along on Debian) has it and serves as the fallback.
#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <string>

#include "RenderFixture.h"
#include "engine/render/sdl/TextEngine.h"

using engine::Color;
using engine::TextEngine;

namespace {

constexpr char kFallbackFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char32_t kGeorgianAn = U'\u10D0';
constexpr char kAn[] = "\u10D0";
constexpr int kSize = 40;

class TextFallbackTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (!std::filesystem::exists(kFallbackFile)) GTEST_SKIP() << kFallbackFile << " is not installed";
    ASSERT_TRUE(TextEngine::Instance().Available());
    TextEngine::Instance().Clear();
    ASSERT_FALSE(TTF_GlyphIsProvided32(TextEngine::Instance().Font(kSize, false), kGeorgianAn));
  }
  void TearDown() override {
    TextEngine::Instance().OnMissingCharacter(nullptr);
    TextEngine::Instance().UseFallback("");
    TextEngine::Instance().Clear();
    RenderTest::TearDown();
  }
};

struct Surface {
  explicit Surface(SDL_Surface* s) : s(s) {}
  ~Surface() { SDL_FreeSurface(s); }
  Uint32 At(int x, int y) const {
    return static_cast<const Uint32*>(s->pixels)[static_cast<std::size_t>(y) * (s->pitch / 4) + x];
  }
  // Whether the block of `other` at (x, y) in this surface holds its pixels.
  bool Holds(const Surface& other, int x0, int y0) const {
    for (int y = 0; y < other.s->h; ++y)
      for (int x = 0; x < other.s->w; ++x)
        if (At(x0 + x, y0 + y) != other.At(x, y)) return false;
    return true;
  }
  SDL_Surface* s;
};

TEST_F(TextFallbackTest, AMissingCharacterAsksOnceAndIsDrawnFromTheFallbackOnceGiven) {
  auto& te = TextEngine::Instance();
  int asked = 0;
  te.OnMissingCharacter([&] { ++asked; });
  EXPECT_EQ(asked, 0);
  // Texts of the faces' own characters, and line breaks, ask for nothing.
  te.LineWidth("朝凪ひより Vexilora", kSize, false);
  te.Layout("一行目\n二行目", kSize, true, -1, 1.0f);
  EXPECT_EQ(asked, 0);
  const std::string line = std::string("A") + kAn + "B";
  const float boxWidth = te.LineWidth(line, kSize, false);
  te.LineWidth(line, kSize, true);
  EXPECT_EQ(asked, 1);
  const Surface boxed(te.RenderLine(line, kSize, false, Color::Black()));
  ASSERT_NE(boxed.s, nullptr);

  const int revision = te.FacesRevision();
  te.UseFallback(kFallbackFile);
  EXPECT_NE(te.FacesRevision(), revision);
  TTF_Font* fallback = TTF_OpenFont(kFallbackFile, kSize);
  ASSERT_NE(fallback, nullptr);
  int minx, maxx, miny, maxy, an = 0, a = 0, b = 0;
  TTF_GlyphMetrics32(fallback, kGeorgianAn, &minx, &maxx, &miny, &maxy, &an);
  TTF_Font* main = te.Font(kSize, false);
  TTF_GlyphMetrics32(main, 'A', &minx, &maxx, &miny, &maxy, &a);
  TTF_GlyphMetrics32(main, 'B', &minx, &maxx, &miny, &maxy, &b);
  // Measured with the fallback's advance now, so that lines break where
  // the letters end.
  EXPECT_FLOAT_EQ(te.LineWidth(line, kSize, false), static_cast<float>(a + an + b));
  EXPECT_NE(te.LineWidth(line, kSize, false), boxWidth);
  EXPECT_EQ(asked, 1);

  // Run by run: "A" and "B" as the main face draws them, the Georgian
  // letter as the fallback draws it, all on the main face's baseline.
  const Surface mixed(te.RenderLine(line, kSize, false, Color::Black()));
  const Surface partA(te.RenderLine("A", kSize, false, Color::Black()));
  const Surface partB(te.RenderLine("B", kSize, false, Color::Black()));
  const Surface partAn(TTF_RenderUTF8_Blended(fallback, kAn, SDL_Color{0, 0, 0, 255}));
  ASSERT_TRUE(mixed.s && partA.s && partB.s && partAn.s);
  EXPECT_EQ(mixed.s->w, partA.s->w + partAn.s->w + partB.s->w);
  EXPECT_EQ(mixed.s->h, std::max(partA.s->h, TTF_FontAscent(main) - TTF_FontAscent(fallback) + partAn.s->h));
  EXPECT_TRUE(mixed.Holds(partA, 0, 0));
  EXPECT_TRUE(mixed.Holds(partAn, partA.s->w, TTF_FontAscent(main) - TTF_FontAscent(fallback)));
  EXPECT_TRUE(mixed.Holds(partB, partA.s->w + partAn.s->w, 0));
  EXPECT_FALSE(mixed.s->w == boxed.s->w && mixed.Holds(boxed, 0, 0)) << "still drawn as the box";
  EXPECT_EQ(te.OpenFaces(), 3);  // regular, bold and the fallback
  TTF_CloseFont(fallback);
}

TEST_F(TextFallbackTest, WithoutAFallbackLinesRenderAsTheMainFaceRendersThem) {
  auto& te = TextEngine::Instance();
  const Color ink{0x4A, 0x3B, 0x5C, 0xFF};
  for (const std::string line : {"朝凪ひより Vexilora 100%", "A\u10D0B"}) {
    for (bool bold : {false, true}) {
      const Surface rendered(te.RenderLine(line, kSize, bold, ink));
      const Surface direct(TTF_RenderUTF8_Blended(te.Font(kSize, bold), line.c_str(), SDL_Color{ink.r, ink.g, ink.b, 255}));
      ASSERT_TRUE(rendered.s && direct.s);
      ASSERT_EQ(rendered.s->w, direct.s->w);
      ASSERT_EQ(rendered.s->h, direct.s->h);
      EXPECT_TRUE(rendered.Holds(direct, 0, 0)) << line;
    }
  }
}

}  // namespace
