#include "engine/core/LineBreaker.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"

namespace engine {

namespace {

// Widths are compared with a little slack, so that a line exactly as wide as
// the box is not broken by rounding.
constexpr float kSlack = 0.01f;

// The fewest letters a wrapped paragraph's last line should hold.
constexpr std::size_t kShortestLastLine = 3;

// ICU's break iterators are costly to create: one of each per thread, made on
// first use. Null when ICU cannot give one (its data missing).
icu::BreakIterator* MakeIterator(bool words) {
  UErrorCode status = U_ZERO_ERROR;
  icu::BreakIterator* it = words ? icu::BreakIterator::createWordInstance(icu::Locale("ja"), status)
                                 : icu::BreakIterator::createLineInstance(icu::Locale("ja@lb=strict"), status);
  if (U_FAILURE(status)) {
    Log::Error(std::string("text: no ") + (words ? "word" : "line") + " break iterator from ICU: " + u_errorName(status));
    delete it;
    return nullptr;
  }
  return it;
}

icu::BreakIterator* LineIterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator(MakeIterator(false));
  return iterator.get();
}

icu::BreakIterator* WordIterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator(MakeIterator(true));
  return iterator.get();
}

// The positions in (0, size) at which `it` breaks `text`, in code points,
// ascending; every position when there is no iterator.
std::vector<std::size_t> Boundaries(icu::BreakIterator* it, const std::vector<char32_t>& text) {
  std::vector<std::size_t> out;
  if (text.size() < 2) return out;
  if (!it) {
    for (std::size_t i = 1; i < text.size(); ++i) out.push_back(i);
    return out;
  }
  // ICU counts in UTF-16 units; `index` maps each unit back to its code point.
  icu::UnicodeString u;
  std::vector<std::size_t> index;
  index.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int before = u.length();
    u.append(static_cast<UChar32>(text[i]));
    for (int k = before; k < u.length(); ++k) index.push_back(i);
  }
  index.push_back(text.size());
  it->setText(u);
  for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next()) {
    const std::size_t cp = index[static_cast<std::size_t>(p)];
    if (cp > 0 && cp < text.size() && (out.empty() || out.back() != cp)) out.push_back(cp);
  }
  return out;
}

bool IsHiragana(char32_t c) { return c >= 0x3041 && c <= 0x309F; }
bool IsKatakana(char32_t c) { return (c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F); }
bool IsKanji(char32_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == 0x3005; }
bool IsDigit(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= 0xFF10 && c <= 0xFF19); }
bool IsLatinLetter(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A);
}
bool IsLetter(char32_t c) { return IsHiragana(c) || IsKatakana(c) || IsKanji(c) || IsDigit(c) || IsLatinLetter(c); }
bool IsClosingBracket(char32_t c) {
  return c == U'」' || c == U'』' || c == U'）' || c == U'】' || c == U'〉' || c == U'》' || c == U'〕' || c == U'］' ||
         c == U'｝' || c == U')';
}

// Whether hiragana right after `c` belong to the word that ends in `c`: an
// inflection after its kanji stem ("選んで"), a particle after a word of
// another script ("データの", "「正解」は").
bool TakesFollowingHiragana(char32_t c) {
  return IsKanji(c) || IsKatakana(c) || IsDigit(c) || IsLatinLetter(c) || IsClosingBracket(c);
}

// The names registered by KeepWhole(), as code points.
struct Names {
  std::mutex mutex;
  std::vector<std::vector<char32_t>> list;
};

Names& RegisteredNames() {
  static Names names;
  return names;
}

}  // namespace

std::vector<std::size_t> LineBreaker::Opportunities(const std::vector<char32_t>& text) {
  return Boundaries(LineIterator(), text);
}

std::vector<std::size_t> LineBreaker::WordBreaks(const std::vector<char32_t>& text) {
  const std::vector<std::size_t> rules = Opportunities(text);
  const std::vector<std::size_t> words = Boundaries(WordIterator(), text);
  // Stretches [begin, end) of the text no break may fall inside.
  std::vector<std::pair<std::size_t, std::size_t>> whole;
  {
    Names& names = RegisteredNames();
    const std::lock_guard<std::mutex> lock(names.mutex);
    for (const std::vector<char32_t>& name : names.list)
      for (auto at = std::search(text.begin(), text.end(), name.begin(), name.end()); at != text.end();
           at = std::search(at + 1, text.end(), name.begin(), name.end())) {
        const auto begin = static_cast<std::size_t>(at - text.begin());
        whole.emplace_back(begin, begin + name.size());
      }
  }
  // Hiragana that follow a word of another script or a name, up to the next
  // letter of another kind, belong to that word: its inflection and particles
  // ("選んでね", "あおいさんに").
  std::vector<bool> attached(text.size(), false);
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (!IsHiragana(text[i])) continue;
    attached[i] = attached[i - 1] || TakesFollowingHiragana(text[i - 1]) ||
                  std::any_of(whole.begin(), whole.end(), [i](const auto& w) { return w.second == i; });
  }
  // Whether the word before `cut` is a one-letter particle ("を", "で") and
  // the word after it is longer or a polite prefix: a phrase ends there even
  // inside hiragana
  // that belong to the word before ("内容を|ご確認", "場所で|もう一度").
  auto isWordStart = [&words](std::size_t i) { return i == 0 || std::binary_search(words.begin(), words.end(), i); };
  auto afterParticle = [&](std::size_t cut) {
    static constexpr std::u32string_view kParticles = U"をがへもにでとの";
    return kParticles.find(text[cut - 1]) != std::u32string_view::npos && isWordStart(cut - 1) &&
           cut + 1 < text.size() && (!isWordStart(cut + 1) || text[cut] == U'お' || text[cut] == U'ご');
  };
  std::vector<std::size_t> out;
  for (std::size_t cut : rules) {
    if (!std::binary_search(words.begin(), words.end(), cut)) continue;
    if (attached[cut] && !afterParticle(cut)) continue;
    if (IsDigit(text[cut - 1]) && IsLetter(text[cut])) continue;
    if ((text[cut - 1] == U'お' || text[cut - 1] == U'ご') && IsKanji(text[cut])) continue;  // "お試し", "ご確認"
    if (std::any_of(whole.begin(), whole.end(), [cut](const auto& w) { return w.first < cut && cut < w.second; }))
      continue;
    out.push_back(cut);
  }
  return out;
}

void LineBreaker::KeepWhole(std::string_view name) {
  std::vector<char32_t> cps = utf8::Decode(name);
  if (cps.size() < 2) return;
  Names& names = RegisteredNames();
  const std::lock_guard<std::mutex> lock(names.mutex);
  if (std::find(names.list.begin(), names.list.end(), cps) == names.list.end()) names.list.push_back(std::move(cps));
}

std::vector<LineBreaker::Line> LineBreaker::Wrap(const std::vector<char32_t>& text, float maxWidth,
                                                 const std::function<float(char32_t)>& advance) {
  std::vector<Line> lines;
  std::vector<float> widths(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) widths[i] = text[i] == U'\n' ? 0.0f : advance(text[i]);

  // Sum of widths of [a, b), and the same without the spaces it ends in.
  auto span = [&](std::size_t a, std::size_t b) {
    float w = 0.0f;
    for (std::size_t i = a; i < b; ++i) w += widths[i];
    return w;
  };
  auto trimmedEnd = [&](std::size_t a, std::size_t b) {
    while (b > a && IsHangingSpace(text[b - 1])) --b;
    return b;
  };
  auto trimmedSpan = [&](std::size_t a, std::size_t b) { return span(a, trimmedEnd(a, b)); };
  auto lineOf = [&](std::size_t a, std::size_t b) {
    const std::size_t e = trimmedEnd(a, b);
    return Line{a, e, span(a, e)};
  };

  // A paragraph of two lines breaks where the wider of the two is narrowest;
  // of equally good breaks, the one with the longer first line.
  auto balance = [&](Line& top, Line& bottom, const std::vector<std::size_t>& cuts) {
    const std::size_t a = top.begin, b = bottom.end;
    float best = std::numeric_limits<float>::max();
    std::size_t bestCut = 0;
    for (std::size_t cut : cuts) {
      if (cut <= a || cut >= b) continue;
      const float w1 = trimmedSpan(a, cut), w2 = trimmedSpan(cut, b);
      const float wider = std::max(w1, w2);
      if (w1 <= maxWidth + kSlack && w2 <= maxWidth + kSlack && wider <= best + kSlack) {
        best = std::min(best, wider);
        bestCut = cut;
      }
    }
    if (bestCut == 0) return;
    top = lineOf(a, bestCut);
    bottom = lineOf(bestCut, b);
  };

  // A paragraph's last line of one or two letters ("た。", "ね") takes the
  // last words of the line above, at its breaks, until it holds at least
  // kShortestLastLine letters, when that fits; otherwise the lines stay as
  // they are.
  auto avoidShortLastLine = [&](Line& above, Line& last, const std::vector<std::size_t>& cuts) {
    if (last.end - last.begin >= kShortestLastLine) return;
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
      const std::size_t cut = *it;
      if (cut >= above.end || cut > last.begin) continue;
      if (cut <= above.begin) return;
      const std::size_t end = trimmedEnd(cut, last.end);
      if (span(cut, end) > maxWidth + kSlack) return;
      if (end - cut < kShortestLastLine) continue;
      above = lineOf(above.begin, cut);
      last = lineOf(cut, last.end);
      return;
    }
  };

  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != U'\n') ++end;
    if (maxWidth < 0 || end == start) {
      lines.push_back(maxWidth < 0 ? Line{start, end, span(start, end)} : lineOf(start, end));
    } else {
      const std::vector<char32_t> paragraph(text.begin() + static_cast<long>(start),
                                            text.begin() + static_cast<long>(end));
      // The word breaks, and inside every word wider than a line by itself
      // the rules' opportunities too.
      const std::vector<std::size_t> words = WordBreaks(paragraph);
      const std::vector<std::size_t> rules = Opportunities(paragraph);
      std::vector<std::size_t> cuts;
      std::size_t wordBegin = 0;
      for (std::size_t i = 0; i <= words.size(); ++i) {
        const std::size_t wordEnd = i < words.size() ? words[i] : paragraph.size();
        if (trimmedSpan(start + wordBegin, start + wordEnd) > maxWidth + kSlack)
          for (std::size_t r : rules)
            if (r > wordBegin && r < wordEnd) cuts.push_back(start + r);
        cuts.push_back(start + wordEnd);
        wordBegin = wordEnd;
      }

      const std::size_t first = lines.size();
      std::size_t lineBegin = start, lineEnd = start;
      float lineWidth = 0.0f;  // of [lineBegin, lineEnd), spaces at its end included
      std::size_t unitBegin = start;
      for (std::size_t unitEnd : cuts) {
        const float full = span(unitBegin, unitEnd);
        const float trimmed = trimmedSpan(unitBegin, unitEnd);
        if (lineEnd > lineBegin && lineWidth + trimmed > maxWidth + kSlack) {
          lines.push_back(lineOf(lineBegin, lineEnd));
          lineBegin = lineEnd = unitBegin;
          lineWidth = 0.0f;
        }
        if (lineEnd == lineBegin && trimmed > maxWidth + kSlack) {
          // Wider than a line by itself: cut it between code points.
          for (std::size_t i = unitBegin; i < unitEnd; ++i) {
            if (lineEnd > lineBegin && !IsHangingSpace(text[i]) && lineWidth + widths[i] > maxWidth + kSlack) {
              lines.push_back(lineOf(lineBegin, lineEnd));
              lineBegin = i;
              lineWidth = 0.0f;
            }
            lineEnd = i + 1;
            lineWidth += widths[i];
          }
        } else {
          lineEnd = unitEnd;
          lineWidth += full;
        }
        unitBegin = unitEnd;
      }
      lines.push_back(lineOf(lineBegin, end));
      if (lines.size() == first + 2)
        balance(lines[first], lines[first + 1], cuts);
      else if (lines.size() > first + 2)
        avoidShortLastLine(lines[lines.size() - 2], lines.back(), cuts);
    }
    start = end + 1;
  }
  return lines;
}

}  // namespace engine
