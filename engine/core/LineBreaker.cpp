#include "engine/core/LineBreaker.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Widths are compared with a little slack, so that a line exactly as wide as
// the box is not broken by rounding.
constexpr float kSlack = 0.01f;

// The fewest letters a wrapped paragraph's last line should hold.
constexpr std::size_t kShortestLastLine = 3;

// The line break iterator is costly to create: one per thread, made on first
// use. Null when ICU cannot give one (its data missing).
icu::BreakIterator* Iterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator;
  thread_local bool tried = false;
  if (!tried) {
    tried = true;
    UErrorCode status = U_ZERO_ERROR;
    iterator.reset(icu::BreakIterator::createLineInstance(icu::Locale("ja@lb=strict"), status));
    if (U_FAILURE(status)) {
      Log::Error(std::string("text: no line break iterator from ICU: ") + u_errorName(status));
      iterator.reset();
    }
  }
  return iterator.get();
}

}  // namespace

std::vector<std::size_t> LineBreaker::Opportunities(const std::vector<char32_t>& text) {
  std::vector<std::size_t> out;
  if (text.size() < 2) return out;
  icu::BreakIterator* it = Iterator();
  if (!it) {
    // Without ICU a line may break between any two code points.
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
  auto emit = [&](std::size_t a, std::size_t b) {
    const std::size_t e = maxWidth >= 0 ? trimmedEnd(a, b) : b;
    lines.push_back({a, e, span(a, e)});
  };

  // A paragraph's last line of one or two letters ("た。", "ね") takes the
  // last pieces of the line above, at its allowed breaks, until it holds at
  // least kShortestLastLine letters, when that fits; otherwise the lines
  // stay as they are.
  auto avoidShortLastLine = [&](std::vector<Line>& out, const std::vector<std::size_t>& cuts) {
    Line& last = out.back();
    Line& above = out[out.size() - 2];
    if (last.end - last.begin >= kShortestLastLine) return;
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
      const std::size_t cut = *it;
      if (cut >= above.end || cut > last.begin) continue;
      if (cut <= above.begin) return;
      const std::size_t end = trimmedEnd(cut, last.end);
      const float width = span(cut, end);
      if (width > maxWidth + kSlack) return;
      if (end - cut < kShortestLastLine) continue;
      const std::size_t aboveEnd = trimmedEnd(above.begin, cut);
      above = {above.begin, aboveEnd, span(above.begin, aboveEnd)};
      last = {cut, last.end, span(cut, end)};
      return;
    }
  };

  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != U'\n') ++end;
    if (maxWidth < 0 || end == start) {
      emit(start, end);
    } else {
      const std::vector<char32_t> paragraph(text.begin() + static_cast<long>(start),
                                            text.begin() + static_cast<long>(end));
      std::vector<std::size_t> cuts = Opportunities(paragraph);
      for (std::size_t& c : cuts) c += start;
      cuts.push_back(end);

      const std::size_t first = lines.size();
      std::size_t lineBegin = start, lineEnd = start;
      float lineWidth = 0.0f;  // of [lineBegin, lineEnd), spaces at its end included
      std::size_t unitBegin = start;
      for (std::size_t unitEnd : cuts) {
        const float full = span(unitBegin, unitEnd);
        const float trimmed = span(unitBegin, trimmedEnd(unitBegin, unitEnd));
        if (lineEnd > lineBegin && lineWidth + trimmed > maxWidth + kSlack) {
          emit(lineBegin, lineEnd);
          lineBegin = lineEnd = unitBegin;
          lineWidth = 0.0f;
        }
        if (lineEnd == lineBegin && trimmed > maxWidth + kSlack) {
          // Wider than a line by itself: cut it between code points.
          for (std::size_t i = unitBegin; i < unitEnd; ++i) {
            if (lineEnd > lineBegin && !IsHangingSpace(text[i]) && lineWidth + widths[i] > maxWidth + kSlack) {
              emit(lineBegin, lineEnd);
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
      emit(lineBegin, end);
      if (lines.size() >= first + 2) avoidShortLastLine(lines, cuts);
    }
    start = end + 1;
  }
  return lines;
}

}  // namespace engine
