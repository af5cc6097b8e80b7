/*
 * Converts colours to and from hex text and does the 8-bit arithmetic for tinting and fading,
 * rounding results rather than cutting them off.
 */
#include "engine/core/Color.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::uint8_t Scale(std::uint8_t a, std::uint8_t b) {
  // Adding 127 rounds the division to nearest, and 255 leaves the other factor unchanged: 255 *
  // 200 gives 200.
  return static_cast<std::uint8_t>((static_cast<int>(a) * b + 127) / 255);
}

}  // namespace

std::optional<Color> Color::Parse(std::string_view text) {
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  std::uint8_t parts[4] = {0, 0, 0, 255};
  // Seven characters give three passes, so alpha keeps its preset 255; nine give a fourth pass
  // that overwrites it.
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    int hi = HexDigit(text[1 + i * 2]);
    int lo = HexDigit(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    parts[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Color{parts[0], parts[1], parts[2], parts[3]};
}

std::string Color::ToString() const {
  char buf[10];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", r, g, b, a);
  return buf;
}

Color Color::Multiply(Color o) const { return {Scale(r, o.r), Scale(g, o.g), Scale(b, o.b), Scale(a, o.a)}; }

Color Color::WithOpacity(float opacity) const {
  float o = std::clamp(opacity, 0.0f, 1.0f);
  Color c = *this;
  // The 0.5 rounds to nearest: 255 at opacity 0.5 becomes 128.
  c.a = static_cast<std::uint8_t>(a * o + 0.5f);
  return c;
}

}  // namespace engine
