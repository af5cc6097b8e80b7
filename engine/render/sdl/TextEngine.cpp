#include "engine/render/sdl/TextEngine.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"

namespace engine {

namespace {

// Characters that must not begin a line: closing brackets and punctuation,
// small kana and the long-vowel mark.
bool NoLineStart(char32_t cp) {
  static constexpr char32_t kList[] = {
      U'、', U'。', U'，', U'．', U'）', U'」', U'』', U'】', U'〕', U'〉', U'》', U'！', U'？', U'ー', U'…',
      U'ぁ', U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ッ',
      U'ャ', U'ュ', U'ョ', U'・', U':', U';', U',', U'.', U')', U']', U'}', U'!', U'?', U'%'};
  for (char32_t c : kList)
    if (c == cp) return true;
  return false;
}

bool WordChar(char32_t cp) {
  return (cp >= U'0' && cp <= U'9') || (cp >= U'A' && cp <= U'Z') || (cp >= U'a' && cp <= U'z') || cp == U'\'' ||
         cp == U'-';
}

constexpr std::size_t kMaxCachedLayouts = 4096;

}  // namespace

TextEngine& TextEngine::Instance() {
  static TextEngine engine;
  return engine;
}

TextEngine::~TextEngine() {
  // Fonts are left to the process exit: TTF may already be shut down.
}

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
  if (!std::filesystem::exists(mBold)) mBold = mRegular;
  mOk = true;
  return mOk;
}

TTF_Font* TextEngine::Font(float pixelSize, bool bold) {
  if (!Available()) return nullptr;
  int size = std::max(1, static_cast<int>(std::lround(pixelSize)));
  auto key = std::make_pair(size, bold);
  if (auto it = mFonts.find(key); it != mFonts.end()) return it->second;
  // Face 0 of the collection is the Japanese one.
  TTF_Font* font = TTF_OpenFontIndex((bold ? mBold : mRegular).c_str(), size, 0);
  if (!font) Log::Error(std::string("text: cannot open the font: ") + TTF_GetError());
  mFonts[key] = font;
  return font;
}

float TextEngine::Advance(TTF_Font* font, char32_t cp) {
  auto key = std::make_pair(font, cp);
  if (auto it = mAdvances.find(key); it != mAdvances.end()) return it->second;
  int minx, maxx, miny, maxy, advance = 0;
  if (TTF_GlyphMetrics32(font, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &advance) != 0) advance = 0;
  float a = static_cast<float>(advance);
  mAdvances[key] = a;
  return a;
}

float TextEngine::LineWidth(const std::string& line, float fontSize, bool bold) {
  TTF_Font* font = Font(fontSize, bold);
  if (!font) return 0.0f;
  // Advances are taken at the rounded pixel size and scaled to the asked one.
  float scale = fontSize / static_cast<float>(std::max(1L, std::lround(fontSize)));
  float w = 0.0f;
  for (char32_t cp : utf8::Decode(line)) w += Advance(font, cp);
  return w * scale;
}

const TextLayout& TextEngine::Layout(const std::string& value, float fontSize, bool bold, float wrapWidth,
                                     float lineSpacing) {
  Key key{value, fontSize, bold, wrapWidth, lineSpacing};
  if (auto it = mLayouts.find(key); it != mLayouts.end()) return it->second;
  if (mLayouts.size() >= kMaxCachedLayouts) mLayouts.clear();

  TextLayout out;
  TTF_Font* font = Font(fontSize, bold);
  float scale = fontSize / static_cast<float>(std::max(1L, std::lround(fontSize)));
  out.lineHeight = (font ? static_cast<float>(TTF_FontLineSkip(font)) * scale : fontSize * 1.4f) * lineSpacing;

  auto emit = [&](const std::vector<char32_t>& cps, const std::vector<float>& widths) {
    float w = 0.0f;
    for (float x : widths) w += x;
    out.lines.push_back(utf8::Encode(cps));
    out.lineWidths.push_back(w);
  };

  std::vector<char32_t> all = utf8::Decode(value);
  std::size_t start = 0;
  while (start <= all.size()) {
    std::size_t end = start;
    while (end < all.size() && all[end] != U'\n') ++end;
    std::vector<char32_t> line;
    std::vector<float> widths;
    float lineW = 0.0f;
    for (std::size_t i = start; i < end; ++i) {
      char32_t cp = all[i];
      float w = font ? Advance(font, cp) * scale : (cp < 0x80 ? fontSize * 0.5f : fontSize);
      if (wrapWidth > 0 && !line.empty() && lineW + w > wrapWidth + 0.01f) {
        // Where the break goes: before this character, or earlier so that a
        // word stays whole or a closing mark does not start the line.
        std::size_t cut = line.size();
        if (WordChar(cp) && WordChar(line.back())) {
          std::size_t ws = line.size();
          while (ws > 0 && WordChar(line[ws - 1])) --ws;
          if (ws > 0) cut = ws;
        } else if (NoLineStart(cp) && line.size() > 1) {
          cut = line.size() - 1;
        }
        std::vector<char32_t> carry(line.begin() + static_cast<long>(cut), line.end());
        std::vector<float> carryW(widths.begin() + static_cast<long>(cut), widths.end());
        line.resize(cut);
        widths.resize(cut);
        // A space at the break disappears.
        while (!line.empty() && line.back() == U' ') {
          line.pop_back();
          widths.pop_back();
        }
        emit(line, widths);
        line = std::move(carry);
        widths = std::move(carryW);
        lineW = 0.0f;
        for (float x : widths) lineW += x;
        if (line.empty() && cp == U' ') continue;
      }
      line.push_back(cp);
      widths.push_back(w);
      lineW += w;
    }
    emit(line, widths);
    start = end + 1;
  }

  for (float w : out.lineWidths) out.width = std::max(out.width, w);
  out.height = out.lineHeight * static_cast<float>(out.lines.size());
  return mLayouts.emplace(std::move(key), std::move(out)).first->second;
}

TextMetrics TextEngine::Measure(const Text& text, float wrapWidth) {
  if (!Available()) return Text::EstimateMetrics(text, wrapWidth);
  const TextLayout& l = Layout(text.value, text.fontSize, text.bold, wrapWidth, text.lineSpacing);
  return {l.width, l.height};
}

void TextEngine::Clear() {
  for (auto& [key, font] : mFonts)
    if (font && TTF_WasInit()) TTF_CloseFont(font);
  mFonts.clear();
  mAdvances.clear();
  mLayouts.clear();
}

}  // namespace engine
