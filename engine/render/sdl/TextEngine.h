#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/Components.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// One laid-out text: its lines after "\n" breaks and wrapping, each line's
// width, and the block's size, all in the units of the font size it was laid
// out at.
struct TextLayout {
  std::vector<std::string> lines;
  std::vector<float> lineWidths;
  // The code points [begin, end) of the text that each line shows.
  std::vector<std::size_t> lineBegins;
  std::vector<std::size_t> lineEnds;
  float fontSize = 0.0f;
  float lineHeight = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  // True when the text did not fit its box even at its floor size and lines
  // were dropped or shortened, the last one shown ending in "…".
  bool cut = false;
};

// Fonts, line breaking and measuring with SDL2_ttf and the Noto Sans CJK
// faces. Works without a window or a renderer, so headless runs measure text
// exactly as the window does. Lines break at "\n" and, within a wrap width,
// where LineBreaker allows (UAX #14 with the strict Japanese rules).
//
// Each font file is opened once, as one face, and set to the size asked for
// when a caller needs another: a face of the CJK collections costs some
// megabytes, far more than re-sizing it does.
class TextEngine {
 public:
  static TextEngine& Instance();

  // False when SDL2_ttf or the fonts cannot be opened (text is then measured
  // with the engine's estimate and not drawn).
  bool Available();

  // Opens both faces now (each is otherwise opened on its first use), so
  // that a caller can have it done while other work runs on another thread.
  void Preload();

  // The face of the weight, set to a pixel size (rounded, at least 1); null
  // when unavailable. The same face serves every size, so the pointer stays
  // at this size only until the next call asks for another one.
  TTF_Font* Font(float pixelSize, bool bold);

  // Lays `value` out at `fontSize`, breaking at `wrapWidth` (negative: only
  // at "\n"). Results are cached; the reference holds until the next call.
  const TextLayout& Layout(const std::string& value, float fontSize, bool bold, float wrapWidth, float lineSpacing);

  // The layout `text` is drawn with: at Text::FittedFontSize(), and for a
  // fitted text still too large at its floor, cut to the node's rectangle.
  // A text that is the start of its `wholeValue` is laid out as the whole
  // text, with the lines past its letters left empty. The reference holds
  // until the next call.
  const TextLayout& Fit(const Text& text);

  // The measuring hook of Text: the size of the laid-out block.
  TextMetrics Measure(const Text& text, float wrapWidth);

  // Width of one line without breaking.
  float LineWidth(const std::string& line, float fontSize, bool bold);

  // How many font faces are open (one per font file in use).
  int OpenFaces() const;

  // Drops the fonts and caches (TTF stays initialised).
  void Clear();

 private:
  TextEngine() = default;
  ~TextEngine();
  // Width of one code point at a whole pixel size.
  float Advance(int pixelSize, bool bold, char32_t cp);
  // `whole`, the layout of `text`, showing only its first `count` code points.
  TextLayout Beginning(const TextLayout& whole, const std::string& text, std::size_t count, bool bold);

  struct Face {
    TTF_Font* font = nullptr;
    bool tried = false;
    int size = 0;  // the size it is set to now
  };
  // Opens `face` of the weight at `size` (once; an error is logged).
  void Open(Face& face, bool bold, int size);

  bool mTried = false;
  bool mOk = false;
  std::string mRegular;
  std::string mBold;
  Face mFaces[2];  // regular, bold (the regular face again when there is no bold file)
  std::unordered_map<std::uint64_t, float> mAdvances;
  using Key = std::tuple<std::string, float, bool, float, float>;
  std::map<Key, TextLayout> mLayouts;
  using CutKey = std::tuple<std::string, float, bool, float, float, float, float>;
  std::map<CutKey, TextLayout> mCuts;
  TextLayout mBeginning;  // the last one Fit() gave for a text being built up
};

}  // namespace engine
