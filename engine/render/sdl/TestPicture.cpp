/*
 * Builds a picture in memory pixel by pixel: each colour starts as a gradient, discs are blended
 * over it in array order, grid lines darken it, and the result is clamped to bytes. The same size
 * gives the same pixels, in a new texture each call.
 */
#include "engine/render/sdl/TestPicture.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {

TextureHandle MakeTestPicture(int width, int height) {
  auto t = std::make_shared<Texture>();
  t->width = width;
  t->height = height;
  t->rgba.resize(static_cast<std::size_t>(width) * height * 4);
  struct Disc {
    float x, y, r;
    std::uint8_t cr, cg, cb;
  };
  // The five member colours.
  const Disc discs[] = {{0.18f, 0.35f, 0.16f, 0xFF, 0x8F, 0xB1}, {0.40f, 0.70f, 0.14f, 0x7C, 0xC8, 0xFF},
                        {0.60f, 0.30f, 0.15f, 0xFF, 0xC8, 0x61}, {0.80f, 0.68f, 0.13f, 0x9C, 0x8C, 0xFF},
                        {0.92f, 0.22f, 0.10f, 0x6F, 0xD6, 0xA8}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float u = static_cast<float>(x) / static_cast<float>(width);
      float v = static_cast<float>(y) / static_cast<float>(height);
      float r = 255.0f - 60.0f * v, g = 200.0f + 40.0f * u, b = 220.0f + 35.0f * v;
      for (const Disc& d : discs) {
        // Scaling by the aspect keeps the discs round, so radii are fractions of the height: 0.16
        // of 256 is about 41 pixels.
        float dx = (u - d.x) * static_cast<float>(width) / static_cast<float>(height), dy = v - d.y;
        float dist = std::sqrt(dx * dx + dy * dy);
        // A disc with a soft rim.
        float k = std::clamp((d.r - dist) / 0.03f, 0.0f, 1.0f);
        // k climbs from 0 at the edge to 1 at 0.03 inside it: at distance 0.145 from the first
        // disc's centre it is 0.5, a half blend.
        r += (d.cr - r) * k;
        g += (d.cg - g) * k;
        b += (d.cb - b) * k;
      }
      if (x % 50 == 0 || y % 64 == 0) {
        r *= 0.85f;
        g *= 0.85f;
        b *= 0.85f;
      }
      std::uint8_t* p = &t->rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = static_cast<std::uint8_t>(std::clamp(r, 0.0f, 255.0f));
      p[1] = static_cast<std::uint8_t>(std::clamp(g, 0.0f, 255.0f));
      p[2] = static_cast<std::uint8_t>(std::clamp(b, 0.0f, 255.0f));
      p[3] = 255;
    }
  }
  return t;
}

}  // namespace engine
