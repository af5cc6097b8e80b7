// Where lines may break (UAX #14 with the strict Japanese rules, then word
// boundaries and names) and how texts wrap at those places, with a width of
// one unit per character so that the cases read at a glance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/LineBreaker.h"
#include "engine/core/Utf8.h"

namespace {

using engine::LineBreaker;

// The text with "|" at every place in `cuts`.
std::string Marked(const std::string& text,
                   std::vector<std::size_t> (*breaks)(const std::vector<char32_t>&) = LineBreaker::Opportunities) {
  const std::vector<char32_t> cps = engine::utf8::Decode(text);
  const std::vector<std::size_t> cuts = breaks(cps);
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

std::string Plain(const char* marked) {
  std::string plain;
  for (const char* p = marked; *p; ++p)
    if (*p != '|') plain += *p;
  return plain;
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
  for (const Case& c : cases) EXPECT_EQ(Marked(Plain(c.marked)), c.marked) << c.why;
}

TEST(LineBreakerTest, PrefersWordBoundariesAndKeepsNamesWhole) {
  LineBreaker::KeepWhole("氷室 あおい");
  LineBreaker::KeepWhole("朝凪 ひより");
  struct Case {
    const char* marked;  // the text with "|" at every word break, and only there
    const char* why;
  };
  const Case cases[] = {
      {"全て|選んでね", "an inflection stays with its kanji stem"},
      {"回答を|全て|選んでね", "a particle stays with the word before it"},
      {"ファースト|フラッグ", "a katakana compound breaks between its words only"},
      {"半角|数字で", "kanji compounds break between their words"},
      {"ヴェクシローラ", "an unknown katakana word is one word"},
      {"ヴェクシローラの|メンバーは|5人で|ある。", "a number stays with its counter"},
      {"データの|取得に|失敗しました。", "a verb keeps its endings and the full stop"},
      {"内容を|ご確認ください", "the polite prefix stays with its kanji, a phrase ends after a particle"},
      {"「正解」は|「ああ」", "a particle stays with the bracket before it"},
      {"氷室 あおい", "a registered name is never broken"},
      {"氷室 あおいさんに|投票", "nor inside a longer text, where it keeps its honorific"},
      {"朝凪 ひより|氷室 あおい", "two names side by side break between them"},
      {"Hello |wonderful |world", "Latin words break after their spaces"},
      {"1st|アルバム", "a Latin word stays whole"},
  };
  for (const Case& c : cases) EXPECT_EQ(Marked(Plain(c.marked), LineBreaker::WordBreaks), c.marked) << c.why;
}

TEST(LineBreakerTest, WrapsWholeWordsAndBalancesTwoLines) {
  LineBreaker::KeepWhole("氷室 あおい");
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
    const char* why;
  };
  const Case cases[] = {
      {"正解を全て選んでね", 5, {"正解を全て", "選んでね"}, "the verb is not split"},
      {"ファーストフラッグを獲得", 8, {"ファースト", "フラッグを獲得"}, "nor the katakana word"},
      {"半角数字で入力してね", 6, {"半角数字で", "入力してね"}, "nor the kanji compound"},
      {"ようこそヴェクシローラの世界へ", 9, {"ようこそ", "ヴェクシローラの", "世界へ"}, "nor the group's name"},
      {"氷室 あおいさんに投票しました", 9, {"氷室 あおいさんに", "投票しました"}, "nor a member's name"},
      {"ヴェクシローラのメンバーは5人である。", 17, {"ヴェクシローラの", "メンバーは5人である。"},
       "two lines are balanced, not one full and one short"},
      {"データの取得に失敗しました。", 12, {"データの取得に", "失敗しました。"}, "of equal lines, the break between"},
      {"ちょっと待ってね。", 5, {"ちょっと", "待ってね。"}, "what fits a line moves whole"},
      {"通信に失敗しました。電波の良い場所でもう一度お試しください。", 12,
       {"通信に失敗しました。", "電波の良い場所で", "もう一度お試しください。"}, "three lines fill greedily"},
      {"Hello wonderful world", 10, {"Hello", "wonderful", "world"}, "the spaces at a break hang and are dropped"},
      {"一行目\n\n三行目", 10, {"一行目", "", "三行目"}, "\"\\n\" always breaks, keeping an empty line"},
      {"ながいぎょう", -1, {"ながいぎょう"}, "without a width only \"\\n\" breaks"},
      {"", 5, {""}, "an empty text is one empty line"},
  };
  for (const Case& c : cases) EXPECT_EQ(Wrapped(c.text, c.width), c.lines) << c.text << ": " << c.why;

  // No line ends on an opening bracket, none starts with a closing one.
  for (float width = 3; width <= 8; ++width)
    for (const std::string& line : Wrapped("「初のホールツアー「パステルロード」」→「主催フェス」", width)) {
      EXPECT_NE(line.rfind("」", 0), 0u) << line << " at " << width;
      ASSERT_GE(line.size(), 3u);
      EXPECT_NE(line.substr(line.size() - 3), "「") << line << " at " << width;
    }
}

TEST(LineBreakerTest, ALongParagraphDoesNotEndOnOneOrTwoLetters) {
  // "…であ" / "る。" would leave two letters: the last line takes a word of
  // the line above when it fits, and stays as it is when it does not.
  EXPECT_EQ(Wrapped("今日は 良い 天気 です ね", 6), (std::vector<std::string>{"今日は 良い", "天気", "です ね"}));
  EXPECT_EQ(Wrapped("今日は 良い 天気 です ね", 3), (std::vector<std::string>{"今日は", "良い", "天気", "です", "ね"}));
}

TEST(LineBreakerTest, BreaksInsideAWordOnlyWhenItIsWiderThanALine) {
  // A name wider than the line breaks where the Japanese rules allow.
  LineBreaker::KeepWhole("月見里 しずく");
  EXPECT_EQ(Wrapped("月見里 しずく", 5), (std::vector<std::string>{"月見里", "しずく"}));
  EXPECT_EQ(Wrapped("ヴェクシローラ", 4), (std::vector<std::string>{"ヴェクシ", "ローラ"}));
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
