#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

// Line breaking of UTF-8 texts by the Unicode line breaking algorithm
// (UAX #14) with the strict Japanese rules, through ICU's line break
// iterator for the locale "ja@lb=strict": small kana, the long-vowel mark,
// closing brackets and punctuation never start a line, opening brackets never
// end one, and Latin words stay whole. Used by every text of the engine, both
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

  // The offsets, in code points, before which a line may begin (each
  // position after the first at which ICU allows a break), ascending. A hard
  // break ("\n") is not part of the text handed here.
  static std::vector<std::size_t> Opportunities(const std::vector<char32_t>& text);

  // Breaks `text` into lines: at every "\n", and within `maxWidth` (negative:
  // no wrapping) at the opportunities above, each line taking as many as fit,
  // except that a paragraph does not end on a line of one or two letters
  // ("た。", "ね") when the line above can give it pieces to make three.
  // Spaces at a break hang past the line's end and are not drawn. A piece
  // with no opportunity that is wider than a line on its own is cut between
  // code points, so that no line is wider than `maxWidth` unless a single
  // character is. `advance` gives the width of one code point.
  static std::vector<Line> Wrap(const std::vector<char32_t>& text, float maxWidth,
                                const std::function<float(char32_t)>& advance);

  // Spaces that hang at a line's end: U+0020 and the ideographic space.
  static bool IsHangingSpace(char32_t cp) { return cp == U' ' || cp == U'\u3000'; }
};

}  // namespace engine
