/*
 * Breaks text into lines, measures it and renders single lines through a regular, a bold and a
 * fallback font face. Sizes arrive as floats but faces are set to whole pixels, so widths are
 * summed from advances at the whole size and scaled back. Layout() builds and caches the lines,
 * Fit() takes them and cuts or partly hides them, and RenderLine() draws one line, splitting it
 * where the face changes. The faces are shared and re-sized on demand, so a face is asked for
 * again whenever a size is needed. Nothing here locks, so calls must not overlap.
 */
#include "engine/render/sdl/TextEngine.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/LineBreaker.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Utf8.h"
#include "engine/render/sdl/FontRuns.h"

namespace engine {

namespace {

// Bounds mLayouts and mCuts separately. A map that has reached it is emptied whole before the next
// entry goes in, which ends the references given out from it.
constexpr std::size_t kMaxCachedLayouts = 4096;
// Overshoot allowed when a line or block is compared with its box, so that rounding in the summed
// widths does not cut a text that just fits: 100.005 still fits a box of 100.
constexpr float kSlack = 0.01f;
constexpr char kEllipsis[] = "…";

// Rounds to the nearest whole pixel, halves up, and never below 1: 23.5 gives 24 and 0.3 gives 1.
// For 23.5, ScaleOf() then gives 23.5 / 24, about 0.979.
int PixelSize(float size) { return std::max(1, static_cast<int>(std::lround(size))); }

// Widths are taken at the whole pixel size and scaled to the asked one.
float ScaleOf(float size) { return size / static_cast<float>(PixelSize(size)); }

// Control characters are never drawn: no face is asked for them.
bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

}  // namespace

TextEngine& TextEngine::Instance() {
  static TextEngine engine;
  return engine;
}

TextEngine::~TextEngine() {
  // Fonts are left to the process exit: TTF may already be shut down.
}

// Does its work on the first call only. The outcome is kept either way, also across Clear(), so a
// failed start is neither retried nor logged again.
bool TextEngine::Available() {
  if (mTried) return mOk;
  mTried = true;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::Error(std::string("text: cannot start SDL2_ttf: ") + TTF_GetError());
    return mOk = false;
  }
  mRegular = VEX_FONT_REGULAR;
  mBold = VEX_FONT_BOLD;
  if (!std::filesystem::exists(mRegular)) {
    Log::Error("text: the font " + mRegular + " is missing (install fonts-noto-cjk)");
    return mOk = false;
  }
  // A missing bold file is no failure. Equal paths are the mark by which Font() and Preload() know
  // that face 0 serves both weights.
  if (!std::filesystem::exists(mBold)) mBold = mRegular;
  mOk = true;
  return mOk;
}

void TextEngine::Preload() {
  if (!Available()) return;
  constexpr int kOpeningSize = 24;  // any: the face is set to each size asked for
  Open(mFaces[0], mRegular, kOpeningSize);
  if (mBold != mRegular) Open(mFaces[1], mBold, kOpeningSize);
}

// `tried` is set before the attempt, so a file that fails leaves a null font for callers to test
// and is not opened again. A fresh Face, as Clear() and UseFallback() assign, allows another
// attempt.
void TextEngine::Open(Face& face, const std::string& file, int size) {
  if (face.tried) return;
  face.tried = true;
  // Face 0 of the collection is the Japanese one.
  face.font = TTF_OpenFontIndex(file.c_str(), size, 0);
  face.size = size;
  if (!face.font) Log::Error("text: cannot open the font " + file + ": " + TTF_GetError());
}

// Expects an open face. The early return matters because setting a size makes SDL2_ttf drop the
// glyphs it has cached.
void TextEngine::Resize(Face& face, int size) {
  if (face.size == size) return;
  if (TTF_SetFontSize(face.font, size) != 0)
    Log::Error(std::string("text: cannot set the font size: ") + TTF_GetError());
  face.size = size;
}

TTF_Font* TextEngine::Font(float pixelSize, bool bold) {
  if (!Available()) return nullptr;
  const int size = PixelSize(pixelSize);
  const bool ownBold = bold && mBold != mRegular;
  Face& face = mFaces[ownBold ? 1 : 0];
  Open(face, ownBold ? mBold : mRegular, size);
  if (!face.font) return nullptr;
  Resize(face, size);
  return face.font;
}

TTF_Font* TextEngine::FallbackFont(int pixelSize, bool bold) {
  if (mFallbackPath.empty()) return nullptr;
  Open(mFallback, mFallbackPath, pixelSize);
  if (!mFallback.font) return nullptr;
  Resize(mFallback, pixelSize);
  // The fallback face has one weight: a bold text has it emboldened.
  const int style = bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
  // The style stays on the face between calls, so a plain text measured after a bold one has to
  // set it back.
  if (TTF_GetFontStyle(mFallback.font) != style) TTF_SetFontStyle(mFallback.font, style);
  return mFallback.font;
}

TTF_Font* TextEngine::FaceFor(int pixelSize, bool bold, char32_t cp) {
  TTF_Font* font = Font(static_cast<float>(pixelSize), bold);
  if (!font || IsControl(cp) || TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp))) return font;
  if (mFallbackPath.empty()) {
    // mMissing is set even when there is no callback yet, which lets OnMissingCharacter() make the
    // request later. Until a fallback is set, the main face stands in.
    if (!mMissing && mAskForFallback) mAskForFallback();
    mMissing = true;
    return font;
  }
  TTF_Font* fallback = FallbackFont(pixelSize, bold);
  return fallback && TTF_GlyphIsProvided32(fallback, static_cast<Uint32>(cp)) ? fallback : font;
}

void TextEngine::OnMissingCharacter(std::function<void()> ask) {
  mAskForFallback = std::move(ask);
  if (mMissing && mFallbackPath.empty() && mAskForFallback) mAskForFallback();
}

// The fresh Face lets the new path be opened on its next use. References from Layout() and Fit()
// must not be held across this call, since their maps are emptied.
void TextEngine::UseFallback(const std::string& path) {
  if (mFallback.font && TTF_WasInit()) TTF_CloseFont(mFallback.font);
  mFallback = Face{};
  mFallbackPath = path;
  // Widths and breaks of texts with such characters change.
  mAdvances.clear();
  mLayouts.clear();
  mCuts.clear();
  ++mFacesRevision;
}

int TextEngine::OpenFaces() const {
  return (mFaces[0].font ? 1 : 0) + (mFaces[1].font ? 1 : 0) + (mFallback.font ? 1 : 0);
}

float TextEngine::Advance(int pixelSize, bool bold, char32_t cp) {
  // Packs the arguments without overlap: the code point in the low 32 bits, the weight in bit 32,
  // the size from bit 33 up. Bold "A" at 24 pixels is 24 << 33 | 1 << 32 | 0x41.
  const std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 33) | (static_cast<std::uint64_t>(bold) << 32) |
                            static_cast<std::uint64_t>(cp);
  if (auto it = mAdvances.find(key); it != mAdvances.end()) return it->second;
  int minx, maxx, miny, maxy, advance = 0;
  TTF_Font* font = FaceFor(pixelSize, bold, cp);
  if (!font || TTF_GlyphMetrics32(font, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &advance) != 0)
    advance = 0;
  const float a = static_cast<float>(advance);
  mAdvances.emplace(key, a);
  return a;
}

// Adds up single advances, so kerning between neighbours is not counted. At size 23.5, two
// characters of 24 pixels each give 48 * 23.5 / 24 = 47.
float TextEngine::LineWidth(const std::string& line, float fontSize, bool bold) {
  if (!Font(fontSize, bold)) return 0.0f;
  const int px = PixelSize(fontSize);
  float w = 0.0f;
  for (char32_t cp : utf8::Decode(line)) w += Advance(px, bold, cp);
  return w * ScaleOf(fontSize);
}

SDL_Surface* TextEngine::RenderLine(const std::string& line, int pixelSize, bool bold, Color color) {
  TTF_Font* font = Font(static_cast<float>(pixelSize), bold);
  if (!font) return nullptr;
  const SDL_Color ink{color.r, color.g, color.b, 255};
  const std::vector<char32_t> cps = utf8::Decode(line);
  // A face keeps its pointer at every size, so comparing pointers is enough to tell whether the
  // fallback was chosen. Advance() asks FaceFor() too, so measuring and drawing agree on the face.
  const std::vector<FontRun> runs =
      FontRuns::Split(cps, [&](char32_t cp) { return FaceFor(pixelSize, bold, cp) != font; });
  if (runs.size() <= 1 && (runs.empty() || !runs.front().fallback))
    return TTF_RenderUTF8_Blended(font, line.c_str(), ink);

  // Each run rendered from its face, then set side by side on one baseline.
  struct Piece {
    SDL_Surface* surface;
    int ascent;
  };
  std::vector<Piece> pieces;
  // The greatest reach above and below the baseline, taken separately. Pieces with ascent 28 of
  // height 40 and ascent 30 of height 38 give 30 and 12, so the line is 42 high and the first
  // piece starts at y = 2.
  int ascent = 0, descent = 0, width = 0;
  for (const FontRun& run : runs) {
    TTF_Font* face = run.fallback ? FallbackFont(pixelSize, bold) : Font(static_cast<float>(pixelSize), bold);
    const std::string text = utf8::Encode(std::vector<char32_t>(cps.begin() + static_cast<long>(run.begin),
                                                                cps.begin() + static_cast<long>(run.end)));
    SDL_Surface* s = face ? TTF_RenderUTF8_Blended(face, text.c_str(), ink) : nullptr;
    if (!s) continue;
    const int a = TTF_FontAscent(face);
    pieces.push_back({s, a});
    ascent = std::max(ascent, a);
    descent = std::max(descent, s->h - a);
    width += s->w;
  }
  SDL_Surface* out = pieces.empty() ? nullptr
                                    : SDL_CreateRGBSurfaceWithFormat(0, width, ascent + descent, 32,
                                                                     SDL_PIXELFORMAT_ARGB8888);
  int x = 0;
  // Runs even when no target surface could be made, because each piece has to be freed here.
  for (const Piece& piece : pieces) {
    if (out) {
      // Copied as they are: the pieces do not overlap, and the line's
      // surface starts out transparent.
      SDL_SetSurfaceBlendMode(piece.surface, SDL_BLENDMODE_NONE);
      SDL_Rect at{x, ascent - piece.ascent, piece.surface->w, piece.surface->h};
      SDL_BlitSurface(piece.surface, nullptr, out, &at);
    }
    x += piece.surface->w;
    SDL_FreeSurface(piece.surface);
  }
  return out;
}

const TextLayout& TextEngine::Layout(const std::string& value, float fontSize, bool bold, float wrapWidth,
                                     float lineSpacing) {
  Key key{value, fontSize, bold, wrapWidth, lineSpacing};
  if (auto it = mLayouts.find(key); it != mLayouts.end()) return it->second;
  // Comes after the lookup, so a cached layout is returned without emptying anything.
  if (mLayouts.size() >= kMaxCachedLayouts) mLayouts.clear();

  TextLayout out;
  out.fontSize = fontSize;
  TTF_Font* font = Font(fontSize, bold);
  const int px = PixelSize(fontSize);
  const float scale = ScaleOf(fontSize);
  // Without a face, a line is 1.4 times the font size: size 20 at spacing 1 gives 28. The advances
  // below then count 10 for an ASCII character and 20 for others.
  out.lineHeight = (font ? static_cast<float>(TTF_FontLineSkip(font)) * scale : fontSize * 1.4f) * lineSpacing;

  const std::vector<char32_t> all = utf8::Decode(value);
  auto advance = [&](char32_t cp) {
    if (font) return Advance(px, bold, cp) * scale;
    return cp < 0x80 ? fontSize * 0.5f : fontSize;
  };
  for (const LineBreaker::Line& line : LineBreaker::Wrap(all, wrapWidth, advance)) {
    out.lines.push_back(utf8::Encode(std::vector<char32_t>(all.begin() + static_cast<long>(line.begin),
                                                           all.begin() + static_cast<long>(line.end))));
    out.lineWidths.push_back(line.width);
    out.lineBegins.push_back(line.begin);
    out.lineEnds.push_back(line.end);
    out.width = std::max(out.width, line.width);
  }
  out.height = out.lineHeight * static_cast<float>(out.lines.size());
  // Map entries do not move when others are added, so the reference holds until the map is
  // emptied.
  return mLayouts.emplace(std::move(key), std::move(out)).first->second;
}

// Keeps the breaks and the height of the whole text, so lines do not jump as letters appear. With
// lines [0,4), [4,9), [9,12) and count 5, the first stays, the second shows one character and the
// third becomes empty with width 0.
TextLayout TextEngine::Beginning(const TextLayout& whole, const std::string& text, std::size_t count, bool bold) {
  TextLayout out = whole;
  const std::vector<char32_t> cps = utf8::Decode(text);
  out.width = 0.0f;
  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    const std::size_t end = std::min(out.lineEnds[i], count);
    if (end < out.lineEnds[i]) {
      const std::size_t begin = std::min(out.lineBegins[i], end);
      out.lines[i] = utf8::Encode(std::vector<char32_t>(cps.begin() + static_cast<long>(begin),
                                                        cps.begin() + static_cast<long>(end)));
      out.lineEnds[i] = end;
      out.lineWidths[i] = LineWidth(out.lines[i], out.fontSize, bold);
    }
    out.width = std::max(out.width, out.lineWidths[i]);
  }
  return out;
}

const TextLayout& TextEngine::Fit(const Text& text) {
  const float size = text.FittedFontSize();
  const float wrap = text.EffectiveWrapWidth();
  const Node* node = text.owner();
  const std::string& laidOut = text.LaidOutValue();
  if (text.minFontSize <= 0.0f || !node || text.FitsAt(size)) {
    const TextLayout& whole = Layout(laidOut, size, text.bold, wrap, text.lineSpacing);
    // The value is the start of the laid-out text, so equal byte lengths mean equal texts and the
    // cached layout serves. Otherwise the result goes into the single mBeginning, which the next
    // such call overwrites.
    if (laidOut.size() == text.value.size()) return whole;
    mBeginning = Beginning(whole, laidOut, utf8::Length(text.value), text.bold);
    return mBeginning;
  }

  // Too large even at the floor (when built up letter by letter, the
  // letters so far): cut to the box.
  const TextLayout& natural = Layout(text.value, size, text.bold, wrap, text.lineSpacing);
  const Vec2 box = node->size();
  // The box is part of the key, since the same text at the same size is cut differently in another
  // rectangle.
  CutKey key{text.value, size, text.bold, wrap, text.lineSpacing, box.x, box.y};
  if (auto it = mCuts.find(key); it != mCuts.end()) return it->second;
  if (mCuts.size() >= kMaxCachedLayouts) mCuts.clear();

  // At the floor and still too large: keep the lines the box holds, and end
  // each line that is cut short, and the last one kept, with "…".
  TextLayout out = natural;
  const float ellipsis = LineWidth(kEllipsis, size, text.bold);
  // Drops characters from the end until the rest and "…" fit, and spaces too, so that "…" follows
  // a visible character. In a box 100 wide with "…" 20 wide, a line of 95 loses a character of 20
  // and ends at 75 + 20 = 95. If nothing fits, "…" alone remains.
  auto shorten = [&](std::size_t i) {
    std::vector<char32_t> cps = utf8::Decode(out.lines[i]);
    auto width = [&] { return LineWidth(utf8::Encode(cps), size, text.bold); };
    while (!cps.empty() && (LineBreaker::IsHangingSpace(cps.back()) || width() + ellipsis > box.x + kSlack))
      cps.pop_back();
    out.lines[i] = utf8::Encode(cps) + kEllipsis;
    out.lineWidths[i] = width() + ellipsis;
    out.cut = true;
  };
  // At least one line is kept, so `held - 1` is a valid index even in a box lower than a line. A
  // height of 100 with lines of 30 holds 3.
  const auto held = static_cast<std::size_t>(std::max(1.0f, std::floor((box.y + kSlack) / out.lineHeight)));
  if (out.lines.size() > held) {
    out.lines.resize(held);
    out.lineWidths.resize(held);
    out.lineBegins.resize(held);
    out.lineEnds.resize(held);
    // The last kept line gets its "…" even when it has room, because text follows it.
    shorten(held - 1);
  }
  for (std::size_t i = 0; i < out.lines.size(); ++i)
    if (out.lineWidths[i] > box.x + kSlack) shorten(i);
  out.width = 0.0f;
  for (float w : out.lineWidths) out.width = std::max(out.width, w);
  out.height = out.lineHeight * static_cast<float>(out.lines.size());
  return mCuts.emplace(std::move(key), std::move(out)).first->second;
}

// Measures at the text's own fontSize, without the fitting or cutting that Fit() applies.
TextMetrics TextEngine::Measure(const Text& text, float wrapWidth) {
  if (!Available()) return Text::EstimateMetrics(text, wrapWidth);
  const TextLayout& l = Layout(text.value, text.fontSize, text.bold, wrapWidth, text.lineSpacing);
  return {l.width, l.height};
}

// The paths and the result of Available() stay, so the faces, the fallback included, open again on
// their next use. Fonts are closed only while TTF is running, as closing one after its shutdown is
// not valid.
void TextEngine::Clear() {
  for (Face* face : {&mFaces[0], &mFaces[1], &mFallback}) {
    if (face->font && TTF_WasInit()) TTF_CloseFont(face->font);
    *face = Face{};
  }
  mAdvances.clear();
  mLayouts.clear();
  mCuts.clear();
}

}  // namespace engine
