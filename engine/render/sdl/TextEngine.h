#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Components.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// One laid-out text: its lines after "\n" breaks and wrapping, each line's
// width, and the block's size, all in the units of the font size given.
struct TextLayout {
  std::vector<std::string> lines;
  std::vector<float> lineWidths;
  float lineHeight = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// Fonts and line breaking with SDL2_ttf and the Noto Sans CJK faces. Works
// without a window or a renderer, so headless runs measure text exactly as
// the window does. Lines break at "\n" and, within a wrap width, between any
// two characters (Japanese has no spaces); a run of Latin letters or digits
// is kept whole when it fits on a line of its own, and closing punctuation
// never starts a line.
class TextEngine {
 public:
  static TextEngine& Instance();

  // False when SDL2_ttf or the fonts cannot be opened (text is then measured
  // with the engine's estimate and not drawn).
  bool Available();

  // The font at a pixel size (rounded, at least 1); null when unavailable.
  TTF_Font* Font(float pixelSize, bool bold);

  // Lays `value` out at `fontSize`, breaking at `wrapWidth` (negative: only
  // at "\n"). Results are cached; the reference holds until the next call.
  const TextLayout& Layout(const std::string& value, float fontSize, bool bold, float wrapWidth, float lineSpacing);

  // The measuring hook of Text: the size of the laid-out block.
  TextMetrics Measure(const Text& text, float wrapWidth);

  // Width of one line without breaking.
  float LineWidth(const std::string& line, float fontSize, bool bold);

  // Drops the fonts and caches (TTF stays initialised).
  void Clear();

 private:
  TextEngine() = default;
  ~TextEngine();
  float Advance(TTF_Font* font, char32_t cp);

  bool mTried = false;
  bool mOk = false;
  std::string mRegular;
  std::string mBold;
  std::map<std::pair<int, bool>, TTF_Font*> mFonts;
  std::map<std::pair<TTF_Font*, char32_t>, float> mAdvances;
  using Key = std::tuple<std::string, float, bool, float, float>;
  std::map<Key, TextLayout> mLayouts;
};

}  // namespace engine
