// Line breaking, measuring and drawing of text with the Noto Sans CJK fonts.
#include <SDL_ttf.h>

#include <algorithm>
#include <string>

#include "RenderFixture.h"
#include "engine/core/Components.h"
#include "engine/render/sdl/TextEngine.h"

using engine::Color;
using engine::TextEngine;

namespace {

std::string Joined(const engine::TextLayout& l) {
  std::string s;
  for (auto& line : l.lines) s += line;
  return s;
}

class TextTest : public RenderTest {};

TEST_F(TextTest, JapaneseWrapsWithinTheWidth) {
  auto& te = TextEngine::Instance();
  ASSERT_TRUE(te.Available());
  const std::string q = "朝凪ひよりの誕生日はいつでしょうかわかりますか";
  const auto& one = te.Layout(q, 30, false, -1, 1.0f);
  ASSERT_EQ(one.lines.size(), 1u);
  const float full = one.width;
  EXPECT_NEAR(full, 30.0f * 23, 30.0f);  // full-width characters, about one em each

  engine::TextLayout l = te.Layout(q, 30, false, 300, 1.0f);
  EXPECT_EQ(l.lines.size(), 3u);
  for (float w : l.lineWidths) EXPECT_LE(w, 300.01f);
  EXPECT_EQ(Joined(l), q);  // nothing lost or added at the breaks
  EXPECT_NEAR(l.height, 3 * l.lineHeight, 0.01f);
  EXPECT_GT(l.lineHeight, 30.0f);
}

TEST_F(TextTest, BreaksKeepWordsAndPunctuationInPlace) {
  auto& te = TextEngine::Instance();
  ASSERT_TRUE(te.Available());
  // "\n" always breaks, an empty line included.
  engine::TextLayout nl = te.Layout("一行目\n\n三行目", 30, false, -1, 1.0f);
  ASSERT_EQ(nl.lines.size(), 3u);
  EXPECT_EQ(nl.lines[1], "");
  // A Latin word that does not fit moves whole to the next line; the space
  // at the break goes.
  float wide = std::max(te.LineWidth("Hello ", 30, false), te.LineWidth("wonderful", 30, false)) + 4;
  engine::TextLayout words = te.Layout("Hello wonderful", 30, false, wide, 1.0f);
  ASSERT_EQ(words.lines.size(), 2u);
  EXPECT_EQ(words.lines[0], "Hello");
  EXPECT_EQ(words.lines[1], "wonderful");
  // A closing mark never starts a line: the word before it goes along.
  float three = te.LineWidth("あいう", 30, false);
  engine::TextLayout kin = te.Layout("あいう。えお", 30, false, three + 1, 1.0f);
  ASSERT_GE(kin.lines.size(), 2u);
  EXPECT_NE(kin.lines[1].rfind("。", 0), 0u) << kin.lines[1];
  EXPECT_NE(kin.lines[1].find("う。"), std::string::npos) << kin.lines[1];
}

TEST_F(TextTest, OneFaceOfEachFontServesEverySize) {
  auto& te = TextEngine::Instance();
  ASSERT_TRUE(te.Available());
  te.Clear();
  const std::string s = "朝凪ひより Vexilora 100%";
  const float regular30 = te.LineWidth(s, 30, false);
  const float lineHeight30 = te.Layout(s, 30, false, -1, 1.0f).lineHeight;
  for (float size : {12.0f, 24.0f, 34.0f, 44.0f, 61.0f}) {
    EXPECT_GT(te.LineWidth(s, size, false), 0.0f);
    EXPECT_GT(te.LineWidth(s, size, true), 0.0f);
  }
  EXPECT_EQ(te.OpenFaces(), 2);  // regular and bold, whatever the sizes
  // Back at a size used before, and against a face opened at that size
  // afresh: the same advances, line height and rendered size.
  EXPECT_FLOAT_EQ(te.LineWidth(s, 30, false), regular30);
  EXPECT_FLOAT_EQ(te.Layout(s + "。", 30, false, -1, 1.0f).lineHeight, lineHeight30);
  TTF_Font* fresh = TTF_OpenFontIndex(VEX_FONT_BOLD, 30, 0);
  ASSERT_NE(fresh, nullptr);
  int fw = 0, fh = 0, w = 0, h = 0;
  TTF_SizeUTF8(fresh, s.c_str(), &fw, &fh);
  te.LineWidth(s, 44, true);
  TTF_SizeUTF8(te.Font(30, true), s.c_str(), &w, &h);
  EXPECT_EQ(w, fw);
  EXPECT_EQ(h, fh);
  EXPECT_EQ(TTF_FontLineSkip(te.Font(30, true)), TTF_FontLineSkip(fresh));
  TTF_CloseFont(fresh);
}

TEST_F(TextTest, PreloadedFacesMeasureAsFacesOpenedWhenFirstUsed) {
  auto& te = TextEngine::Instance();
  ASSERT_TRUE(te.Available());
  const std::string s = "朝凪ひより Vexilora 100%";
  te.Clear();
  const float regular = te.LineWidth(s, 28, false), bold = te.LineWidth(s, 44, true);
  const float lineHeight = te.Layout(s, 28, false, -1, 1.0f).lineHeight;
  te.Clear();
  te.Preload();
  EXPECT_EQ(te.OpenFaces(), 2);
  te.Preload();  // opens nothing more
  EXPECT_EQ(te.OpenFaces(), 2);
  EXPECT_FLOAT_EQ(te.LineWidth(s, 44, true), bold);
  EXPECT_FLOAT_EQ(te.LineWidth(s, 28, false), regular);
  EXPECT_FLOAT_EQ(te.Layout(s + "。", 28, false, -1, 1.0f).lineHeight, lineHeight);
}

TEST_F(TextTest, FittedTextWrapsThenShrinksThenIsCutNeverSpilling) {
  auto& te = TextEngine::Instance();
  ASSERT_TRUE(te.Available());
  engine::Node& n = root->CreateChild("Answer");
  n.SetSize({300, 100});
  auto& t = n.AddText();
  t.fontSize = 30;
  t.minFontSize = 20;
  auto inBox = [&](const engine::TextLayout& l) {
    for (float w : l.lineWidths) EXPECT_LE(w, 300.01f);
    EXPECT_LE(l.height, 100.01f);
  };

  // Short enough: drawn as it is.
  t.value = "ピンク";
  EXPECT_EQ(te.Fit(t).fontSize, 30.0f);
  EXPECT_FALSE(te.Fit(t).cut);

  // Three lines at 30 are too tall: the largest whole size that fits.
  t.value = "「はじまりのステージ」→「ミルキーウェイ・デイズ」→「約束のリボン」";
  engine::TextLayout shrunk = te.Fit(t);
  EXPECT_LT(shrunk.fontSize, 30.0f);
  EXPECT_GT(shrunk.fontSize, 20.0f);
  EXPECT_FALSE(shrunk.cut);
  EXPECT_FALSE(t.FitsAt(shrunk.fontSize + 1));
  EXPECT_EQ(Joined(shrunk), t.value);
  inBox(shrunk);
  EXPECT_EQ(t.fontSize, 30.0f);  // the label's own size stays

  // Too long even at the floor: the lines the box holds, the last ending in "…".
  t.value.clear();
  for (int i = 0; i < 6; ++i) t.value += "初のアリーナ公演「オーロラの旗のもとで」";
  engine::TextLayout cut = te.Fit(t);
  EXPECT_EQ(cut.fontSize, 20.0f);
  EXPECT_TRUE(cut.cut);
  inBox(cut);
  EXPECT_EQ(cut.lines.back().substr(cut.lines.back().size() - 3), "…");
  EXPECT_EQ(t.value.rfind(Joined(cut).substr(0, Joined(cut).size() - 3), 0), 0u);

  // A label that never wraps shrinks to its width, and at the floor is cut.
  t.wrapWidth = -1;
  t.value = "ヴェクシローラのひだまりラジオ";  // 15 letters: 20 each would fit
  EXPECT_LE(te.Fit(t).width, 300.01f);
  EXPECT_FALSE(te.Fit(t).cut);
  t.value += t.value;
  ASSERT_EQ(te.Fit(t).lines.size(), 1u);
  EXPECT_TRUE(te.Fit(t).cut);
  EXPECT_LE(te.Fit(t).width, 300.01f);
}

TEST_F(TextTest, AFittedTextIsDrawnInsideItsBox) {
  Background(Color::White());
  engine::Node& n = root->CreateChild("Answer");
  n.SetSize({300, 100});  // canvas pixels 225 … 525 across, 617 … 717 down
  auto& t = n.AddText();
  t.fontSize = 40;
  t.minFontSize = 20;
  t.bold = true;
  t.color = Color{0xFF, 0x00, 0x00, 0xFF};
  for (int i = 0; i < 8; ++i) t.value += "初のアリーナ公演「オーロラの旗のもとで」";
  Render();
  int inside = 0, outside = 0;
  for (int y = 0; y < 1334; y += 2)
    for (int x = 0; x < 750; x += 2) {
      const Color c = At(x, y);
      if (c.r < 200 || c.g > 120) continue;
      (x >= 222 && x < 528 && y >= 614 && y < 720 ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 500);
  EXPECT_EQ(outside, 0);
}

TEST_F(TextTest, NodesMeasureThroughTheRendererWithoutAWindow) {
  engine::Node& n = root->CreateChild("Board");
  n.SetSize({200, 60});
  auto& t = n.AddText();
  t.value = "Vexilora総選挙の結果発表はWeek 12";
  t.fontSize = 24;
  t.wrapWidth = -1;  // a scrolling board: one line, as wide as it needs
  auto& te = TextEngine::Instance();
  EXPECT_FLOAT_EQ(t.PreferredWidth(), te.LineWidth(t.value, 24, false));
  EXPECT_NE(t.PreferredWidth(), engine::Text::EstimateMetrics(t, -1).width);
  t.wrapWidth = 0;  // wraps at the node's width
  EXPECT_LE(t.PreferredWidth(), 200.01f);
  EXPECT_GT(t.PreferredHeight(), 2 * 24.0f);
  t.bold = true;
  EXPECT_GT(te.LineWidth(t.value, 24, true), 0.0f);
}

TEST_F(TextTest, DrawsAlignedTextInItsColour) {
  Background(Color::White());
  engine::Node& n = root->CreateChild("Label");
  n.SetSize({600, 100});
  auto& t = n.AddText();
  t.value = "■■";
  t.fontSize = 40;
  t.color = Color{0xFF, 0x00, 0x00, 0xFF};
  auto redIn = [&](int x0, int x1) {
    int red = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 617; y < 717; ++y)
        if (At(x, y).r > 200 && At(x, y).g < 60) ++red;
    return red;
  };
  t.align = engine::TextAlign::Left;
  Render();
  EXPECT_GT(redIn(75, 175), 500);
  EXPECT_EQ(redIn(575, 675), 0);
  t.align = engine::TextAlign::Right;
  Render();
  EXPECT_EQ(redIn(75, 175), 0);
  EXPECT_GT(redIn(575, 675), 500);
  t.align = engine::TextAlign::Center;
  Render();
  EXPECT_GT(redIn(335, 415), 500);
  EXPECT_EQ(redIn(75, 175) + redIn(575, 675), 0);
}

TEST_F(TextTest, FocusedInputShowsACaretAfterTheText) {
  Background(Color::White());
  engine::Node& n = root->CreateChild("Name");
  n.SetSize({400, 80});
  n.AddText().fontSize = 30;
  n.text()->align = engine::TextAlign::Left;
  auto& in = n.AddTextInput();
  in.textColor = Color{0, 0, 0xFF, 0xFF};
  in.SetText("ひより");
  in.Focus();
  Render();
  float w = TextEngine::Instance().LineWidth("ひより", 30, false);
  int x = 175 + static_cast<int>(w) + 1;
  Color c = At(x, 667);
  EXPECT_LT(c.r, 60);
  EXPECT_GT(c.b, 200);
  in.Blur();
}

}  // namespace
