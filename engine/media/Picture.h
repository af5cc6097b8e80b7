#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// One RGBA colour of 8 bits a channel.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

// A picture in memory: `width` × `height` pixels of RGBA8, stored row by row
// from the top row down, each row left to right (4 × width bytes a row).
// Pixel coordinates in this class count from the top left.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  Picture() = default;
  Picture(int w, int h, Rgba fill = {});

  bool Empty() const { return width <= 0 || height <= 0; }
  Rgba At(int x, int y) const {
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  void Set(int x, int y, Rgba c) {
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
  }
  bool operator==(const Picture&) const = default;
};

}  // namespace engine
