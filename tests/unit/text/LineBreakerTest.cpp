// Where lines may break (UAX #14 with the strict Japanese rules) and how
// texts wrap at those places, with a width of one unit per character so
// that the cases read at a glance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/LineBreaker.h"
#include "engine/core/Utf8.h"

namespace {

using engine::LineBreaker;

// The text with "|" at every place a line may break.
std::string Marked(const std::string& text) {
  const std::vector<char32_t> cps = engine::utf8::Decode(text);
  const std::vector<std::size_t> cuts = LineBreaker::Opportunities(cps);
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    if (next < cuts.size() && cuts[next] == i) {
      out += "|";
      ++next;
    }
    engine::utf8::Append(out, cps[i]);
  }
  return out;
}

std::vector<std::string> Wrapped(const std::string& text, float width) {
  const std::vector<char32_t> cps = engine::utf8::Decode(text);
  std::vector<std::string> out;
  for (const auto& line : LineBreaker::Wrap(cps, width, [](char32_t) { return 1.0f; }))
    out.push_back(engine::utf8::Encode({cps.begin() + static_cast<long>(line.begin), cps.begin() + static_cast<long>(line.end)}));
  return out;
}

TEST(LineBreakerTest, BreaksOnlyWhereTheJapaneseRulesAllow) {
  struct Case {
    const char* marked;  // the text with "|" at every allowed break, and only there
    const char* why;
  };
  const Case cases[] = {
      {"ちょっ|と|待っ|て|ね。", "small kana and the full stop stay with the letter before them"},
      {"コー|ヒー|を|飲|む", "the long-vowel mark never starts a line"},
      {"ヴェ|ク|シ|ロー|ラ", "small katakana stay with the letter before them"},
      {"デー|タ|の|取|得|に|失|敗|し|ま|し|た。", "punctuation never starts a line"},
      {"「正|解」|は|「あ|あ」", "no break after an opening or before a closing bracket"},
      {"「「正|解」」", "a run of opening brackets stays together, as does a run of closing ones"},
      {"「A」|→|「B」|「C」", "between a closing and the next opening bracket is a break"},
      {"1st|ア|ル|バ|ム", "a Latin word stays whole"},
      {"Hello |wonderful |world", "Latin words break after their spaces"},
      {"100%|で|す", "a percent sign stays with its number"},
      {"……|で|す", "an ellipsis is not split"},
      {"朝|凪　|ひ|よ|り", "the ideographic space ends a line rather than starting one"},
      {"こ|ん|に|ち|は！|元|気？", "exclamation and question marks stay with the word before them"},
  };
  for (const Case& c : cases) {
    std::string plain;
    for (const char* p = c.marked; *p; ++p)
      if (*p != '|') plain += *p;
    EXPECT_EQ(Marked(plain), c.marked) << c.why;
  }
}

TEST(LineBreakerTest, WrapsGreedilyAtTheAllowedBreaks) {
  // As much as fits on each line; a unit that does not fit moves whole.
  EXPECT_EQ(Wrapped("ちょっと待ってね。", 5), (std::vector<std::string>{"ちょっと", "待ってね。"}));
  EXPECT_EQ(Wrapped("ちょっとまってね。", 3), (std::vector<std::string>{"ちょっ", "とまっ", "てね。"}));
  // No line ends on an opening bracket, none starts with a closing one.
  for (float width = 3; width <= 8; ++width)
    for (const std::string& line : Wrapped("「初のホールツアー「パステルロード」」→「主催フェス」", width)) {
      EXPECT_NE(line.rfind("」", 0), 0u) << line << " at " << width;
      ASSERT_GE(line.size(), 3u);
      EXPECT_NE(line.substr(line.size() - 3), "「") << line << " at " << width;
    }
  // A paragraph does not end on one or two letters when the line above can
  // give it a piece: "…であ" / "る。" becomes "…で" / "ある。".
  EXPECT_EQ(Wrapped("ヴェクシローラのメンバーは5人である。", 17),
            (std::vector<std::string>{"ヴェクシローラのメンバーは5人で", "ある。"}));
  EXPECT_EQ(Wrapped("データの取得に失敗しました。", 12),
            (std::vector<std::string>{"データの取得に失敗しま", "した。"}));
  // ... but not when the longer last line would not fit: then it stays.
  EXPECT_EQ(Wrapped("あいう。えお", 3), (std::vector<std::string>{"あい", "う。え", "お"}));
  // The spaces at a break hang and are dropped; "\n" always breaks, keeping an
  // empty line; without a width only "\n" breaks.
  EXPECT_EQ(Wrapped("Hello wonderful world", 10), (std::vector<std::string>{"Hello", "wonderful", "world"}));
  EXPECT_EQ(Wrapped("一行目\n\n三行目", 10), (std::vector<std::string>{"一行目", "", "三行目"}));
  EXPECT_EQ(Wrapped("ながいぎょう", -1), (std::vector<std::string>{"ながいぎょう"}));
  EXPECT_EQ(Wrapped("", 5), (std::vector<std::string>{""}));
}

TEST(LineBreakerTest, CutsAPieceWiderThanALineBetweenCharacters) {
  // A word with no break in it that is wider than the line is cut, so that
  // no line is wider than the width; what follows goes on as before.
  const auto lines = Wrapped("Supercalifragilistic です", 8);
  EXPECT_EQ(lines, (std::vector<std::string>{"Supercal", "ifragili", "stic です"}));
  const std::vector<char32_t> cps = engine::utf8::Decode("Supercalifragilistic です");
  for (const auto& line : LineBreaker::Wrap(cps, 8, [](char32_t) { return 1.0f; })) EXPECT_LE(line.width, 8.0f);
}

}  // namespace
