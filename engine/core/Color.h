#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// An sRGB colour with straight alpha, 8 bits per channel.
struct Color {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;

  constexpr bool operator==(const Color&) const = default;

  // "#RRGGBB" or "#RRGGBBAA" (hex digits in either case); nothing for
  // anything else.
  static std::optional<Color> Parse(std::string_view text);
  // "#RRGGBBAA".
  std::string ToString() const;

  // Component-wise product (tints), alpha included.
  Color Multiply(Color o) const;
  // The same colour with its alpha multiplied by `opacity` (0..1).
  Color WithOpacity(float opacity) const;

  static constexpr Color White() { return {255, 255, 255, 255}; }
  static constexpr Color Black() { return {0, 0, 0, 255}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

}  // namespace engine
