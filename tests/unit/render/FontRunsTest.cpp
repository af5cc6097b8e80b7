// How a line is cut into runs by the face each character is drawn from, with
// a made-up fallback face that has the characters of kFallback, so that the
// cases read at a glance: a fallback run is shown in brackets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Utf8.h"
#include "engine/render/sdl/FontRuns.h"

namespace {

using engine::FontRun;
using engine::FontRuns;

// Characters the main face lacks and the fallback face has.
const std::vector<char32_t> kFallback = engine::utf8::Decode("鷗𠮷髙﨑한글👋\U000E0100\u0301");

std::string Marked(const std::string& text) {
  const std::vector<char32_t> cps = engine::utf8::Decode(text);
  const std::vector<FontRun> runs = FontRuns::Split(cps, [](char32_t cp) {
    return std::find(kFallback.begin(), kFallback.end(), cp) != kFallback.end();
  });
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const FontRun& run = runs[i];
    EXPECT_EQ(run.begin, next) << text;
    EXPECT_LT(run.begin, run.end) << text;
    if (i > 0) {
      EXPECT_NE(run.fallback, runs[i - 1].fallback) << text;
    }
    next = run.end;
    const std::string part = engine::utf8::Encode({cps.begin() + static_cast<long>(run.begin),
                                                   cps.begin() + static_cast<long>(run.end)});
    out += run.fallback ? "[" + part + "]" : part;
  }
  EXPECT_EQ(next, cps.size()) << text;
  return out;
}

TEST(FontRunsTest, RunsFollowTheFaceOfEachCharacter) {
  struct Case {
    const char* line;
    const char* runs;
  } cases[] = {
      {"", ""},
      {"クイズ王", "クイズ王"},
      {"森鷗外", "森[鷗]外"},
      {"鷗外", "[鷗]外"},
      {"の𠮷", "の[𠮷]"},
      {"𠮷野家", "[𠮷]野家"},  // outside the basic plane
      {"髙﨑さん", "[髙﨑]さん"},
      {"鷗と鷗", "[鷗]と[鷗]"},
      {"한글 OK", "[한글] OK"},
  };
  for (const Case& c : cases) EXPECT_EQ(Marked(c.line), c.runs) << c.line;
}

TEST(FontRunsTest, MarksStayWithTheCharacterTheyBelongTo) {
  struct Case {
    const char* line;
    const char* runs;
  } cases[] = {
      // A variation selector (an ideographic variant) goes with its
      // character, whichever face that is, and so does a combining accent.
      {"葛\U000E0100城", "葛\U000E0100城"},
      {"鷗\U000E0100外", "[鷗\U000E0100]外"},
      {"Cafe\u0301!", "Cafe\u0301!"},
      // A skin tone goes with its emoji; a joiner and what it joins stay
      // with the character before it.
      {"手👋\U0001F3FD", "手[👋\U0001F3FD]"},
      {"A\u200D鷗B", "A\u200D鷗B"},
      {"鷗\u200D犬", "[鷗\u200D犬]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Marked(c.line), c.runs) << c.line;
}

TEST(FontRunsTest, JoinsNamesTheMarksOfAClusterOnly) {
  for (char32_t cp : {U'\u0301', U'\u3099', U'\uFE0F', U'\U000E0100', U'\u200D', U'\U0001F3FB'})
    EXPECT_TRUE(FontRuns::Joins(cp)) << static_cast<unsigned>(cp);
  for (char32_t cp : {U'a', U' ', U'鷗', U'\u3000', U'が', U'\U00020BB7', U'👋'})
    EXPECT_FALSE(FontRuns::Joins(cp)) << static_cast<unsigned>(cp);
}

}  // namespace
