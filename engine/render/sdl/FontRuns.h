#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

// A stretch of a line drawn from one face: the code points [begin, end).
struct FontRun {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool fallback = false;  // drawn from the fallback face, not the main one
};

// Cuts a line into runs by the face each character is drawn from, so that
// a line with characters the main face lacks is shaped run by run, each
// from a face that has its letters. Marks that belong to the character
// before them (combining marks, variation selectors, emoji modifiers, a
// zero-width joiner and what it joins) stay in that character's run, so
// that a cluster is never shaped from two faces.
class FontRuns {
 public:
  // `fromFallback(cp)`: whether the character is drawn from the fallback
  // face. The runs cover `line` in order; none is empty, and two neighbours
  // never share a face. An empty line has no runs.
  static std::vector<FontRun> Split(const std::vector<char32_t>& line,
                                    const std::function<bool(char32_t)>& fromFallback);

  // Whether `cp` belongs to the character before it.
  static bool Joins(char32_t cp);
};

}  // namespace engine
