#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace engine {

// Line breaking of UTF-8 texts the way a person sets Japanese: at word
// boundaries found by ICU's dictionary-based word iterator, where the strict
// Japanese line-break rules (UAX #14 through ICU's line break iterator for
// "ja@lb=strict") also allow a break, keeping an inflection or particle with
// the word before it ("選んでね", "データの"), a number with its counter ("5人")
// and every registered name whole. Used by every text of the engine, both
// when it is measured with the real fonts and with the estimate.
class LineBreaker {
 public:
  // One laid-out line: the code points [begin, end) of the text, and its
  // width without the spaces it ends in.
  struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    float width = 0.0f;
  };

  // The offsets, in code points, before which the strict Japanese rules allow
  // a line to begin (each position after the first at which ICU's line break
  // iterator breaks), ascending: small kana, the long-vowel mark, closing
  // brackets and punctuation never start a line, opening brackets never end
  // one, Latin words stay whole. A hard break ("\n") is not part of the text.
  static std::vector<std::size_t> Opportunities(const std::vector<char32_t>& text);

  // The subset of Opportunities() a line prefers to break at: word
  // boundaries, not inside the hiragana that follow a word of another script
  // or a name (its inflection and particles), not between a digit and a
  // letter, not after the polite prefix "お"/"ご" before a kanji, and never
  // inside a name given to KeepWhole().
  static std::vector<std::size_t> WordBreaks(const std::vector<char32_t>& text);

  // Breaks `text` into lines: at every "\n", and within `maxWidth` (negative:
  // no wrapping) at the word breaks above, each line taking as many words as
  // fit. A paragraph of two lines is balanced (the break that makes the wider
  // line narrowest); a longer one does not end on a line of one or two
  // letters ("た。", "ね") when the line above can give it a word to make
  // three. Spaces at a break hang past the line's end and are not drawn. A
  // word wider than a line on its own is broken at the Japanese rules'
  // opportunities inside it, and a piece with none that is still too wide is
  // cut between code points, so that no line is wider than `maxWidth` unless
  // a single character is. `advance` gives the width of one code point.
  static std::vector<Line> Wrap(const std::vector<char32_t>& text, float maxWidth,
                                const std::function<float(char32_t)>& advance);

  // Registers a name (of a member or a player) that no line breaks inside,
  // unless the name alone is wider than the line. Safe from any thread;
  // registering a name again does nothing.
  static void KeepWhole(std::string_view name);

  // Spaces that hang at a line's end: U+0020 and the ideographic space.
  static bool IsHangingSpace(char32_t cp) { return cp == U' ' || cp == U'\u3000'; }
};

}  // namespace engine
