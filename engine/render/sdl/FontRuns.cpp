#include "engine/render/sdl/FontRuns.h"

#include <unicode/uchar.h>

namespace engine {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

}  // namespace

bool FontRuns::Joins(char32_t cp) {
  // Grapheme_Extend holds the combining marks and the variation selectors;
  // the skin tones and the joiner extend a cluster as well.
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_GRAPHEME_EXTEND) ||
         (cp >= 0x1F3FB && cp <= 0x1F3FF) || cp == kZeroWidthJoiner;
}

std::vector<FontRun> FontRuns::Split(const std::vector<char32_t>& line,
                                     const std::function<bool(char32_t)>& fromFallback) {
  std::vector<FontRun> runs;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const bool joined = !runs.empty() && (Joins(line[i]) || line[i - 1] == kZeroWidthJoiner);
    const bool fallback = joined ? runs.back().fallback : fromFallback(line[i]);
    if (runs.empty() || runs.back().fallback != fallback) runs.push_back({i, i, fallback});
    runs.back().end = i + 1;
  }
  return runs;
}

}  // namespace engine
