/*
 * Splits a request target at its first "?" and decodes the two sides by different rules: "+" stays
 * a plus in the path but is a space in query names and values. TargetQuery returns a view into the
 * target, which must outlive it.
 */
#include "backend/RequestTarget.h"

namespace vexilora::backend {

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both digits must lie inside the text, so a trailing "%4" is copied as it stands, while "%2F"
    // becomes 2 * 16 + 15 = 47, a slash.
    if (c == '%' && i + 2 < text.size()) {
      const int hi = hex(text[i + 1]);
      const int lo = hex(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += plusIsSpace && c == '+' ? ' ' : c;
  }
  return out;
}

Params DecodeQuery(std::string_view query) {
  Params params;
  // Pairs are split before they are decoded, so "a=1%262" gives a the value "1&2" instead of
  // starting a new pair.
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      params.emplace(PercentDecode(pair.substr(0, eq), true),
                     eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1), true));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return params;
}

std::string_view TargetQuery(std::string_view target) {
  const auto question = target.find('?');
  return question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
}

std::string TargetPath(std::string_view target) { return PercentDecode(target.substr(0, target.find('?')), false); }

}  // namespace vexilora::backend
