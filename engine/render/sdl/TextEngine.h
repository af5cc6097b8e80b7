#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/Components.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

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
//
// A fallback face may be given for the characters the weights' faces lack
// (the browser's faces hold only the characters the game is expected to
// show, and it loads the whole face only once another one is met). Such a
// character is then measured and drawn from the fallback face, at the same
// size and on the same baseline (in a bold text emboldened); a character
// neither face has is drawn as the missing-glyph box of the main face.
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

  // One line rendered at a whole pixel size in `color` (fully opaque), as
  // SDL2_ttf renders it: 32-bit ARGB, the baseline at the face's ascent. A
  // line with characters from the fallback face is rendered run by run
  // (FontRuns), each from its own face. Null when nothing is drawn; the
  // caller frees the surface.
  SDL_Surface* RenderLine(const std::string& line, int pixelSize, bool bold, Color color);

  // `ask` runs once, the first time a character that the faces lack is
  // measured while no fallback face is set (at once when such a character
  // was measured before `ask` was given).
  void OnMissingCharacter(std::function<void()> ask);
  // Takes the font file at `path` as the fallback face from now on (empty:
  // none again): every text is measured again, and FacesRevision() changes.
  void UseFallback(const std::string& path);
  // Changes whenever lines may render otherwise than before (a fallback
  // face arriving): whoever keeps rendered lines renders them again.
  int FacesRevision() const { return mFacesRevision; }

  // How many font faces are open (one per font file in use).
  int OpenFaces() const;

  // Drops the fonts and caches (TTF stays initialised).
  void Clear();

 private:
  TextEngine() = default;
  ~TextEngine();
  // Width of one code point at a whole pixel size.
  float Advance(int pixelSize, bool bold, char32_t cp);
  // The face that draws `cp` at a whole pixel size: the weight's own, or the
  // fallback face when only it has the character; null when unavailable.
  TTF_Font* FaceFor(int pixelSize, bool bold, char32_t cp);
  // The fallback face at a pixel size, emboldened for a bold text; null
  // when there is none or it cannot be opened.
  TTF_Font* FallbackFont(int pixelSize, bool bold);
  // `whole`, the layout of `text`, showing only its first `count` code points.
  TextLayout Beginning(const TextLayout& whole, const std::string& text, std::size_t count, bool bold);

  struct Face {
    TTF_Font* font = nullptr;
    bool tried = false;
    int size = 0;  // the size it is set to now
  };
  // Opens `face` from `file` at `size` (once; an error is logged).
  static void Open(Face& face, const std::string& file, int size);
  // Sets an open face to `size`.
  static void Resize(Face& face, int size);

  bool mTried = false;
  bool mOk = false;
  std::string mRegular;
  std::string mBold;
  Face mFaces[2];  // regular, bold (the regular face again when there is no bold file)
  std::string mFallbackPath;  // empty: none yet
  Face mFallback;
  std::function<void()> mAskForFallback;
  bool mMissing = false;  // a character the faces lack was measured
  int mFacesRevision = 0;
  std::unordered_map<std::uint64_t, float> mAdvances;
  using Key = std::tuple<std::string, float, bool, float, float>;
  std::map<Key, TextLayout> mLayouts;
  using CutKey = std::tuple<std::string, float, bool, float, float, float, float>;
  std::map<CutKey, TextLayout> mCuts;
  TextLayout mBeginning;  // the last one Fit() gave for a text being built up
};

}  // namespace engine
