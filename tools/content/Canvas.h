#pragma once

// A small supersampled RGB canvas for the generated content pictures. Shapes
// are given as inside-tests in picture units; every pixel is sampled on an
// SS x SS grid, so edges come out smooth without any analytic coverage maths.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

struct Color {
  float r = 0, g = 0, b = 0;
};

Color Hex(std::string_view hex);
Color Mix(Color a, Color b, float t);
Color Lighter(Color c, float t);  // towards white
Color Darker(Color c, float t);   // towards black

// Deterministic pseudo-random numbers seeded from a text (FNV-1a + xorshift).
class Rng {
 public:
  explicit Rng(std::string_view seed);
  uint32_t Next();
  float Uniform(float a, float b);  // [a, b)
  int Int(int a, int b);            // [a, b)

 private:
  uint64_t mState;
};

uint64_t HashText(std::string_view text);

class Canvas {
 public:
  static constexpr int SS = 3;

  Canvas(int width, int height);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  // While set, every fill uses this colour instead of its own (silhouettes).
  void SetOverride(std::optional<Color> color) { mOverride = color; }

  // Fills the samples inside [x0, x1) x [y0, y1) for which inside(x, y) holds,
  // blending colorAt(x, y) with the given opacity.
  template <typename Inside, typename ColorAt>
  void FillFn(float x0, float y0, float x1, float y1, Inside inside, ColorAt colorAt, float alpha) {
    const int sx0 = Clamp(static_cast<int>(x0 * SS) - 1, 0, mWidth * SS);
    const int sy0 = Clamp(static_cast<int>(y0 * SS) - 1, 0, mHeight * SS);
    const int sx1 = Clamp(static_cast<int>(x1 * SS) + 2, 0, mWidth * SS);
    const int sy1 = Clamp(static_cast<int>(y1 * SS) + 2, 0, mHeight * SS);
    for (int sy = sy0; sy < sy1; ++sy) {
      const float y = (sy + 0.5f) / SS;
      for (int sx = sx0; sx < sx1; ++sx) {
        const float x = (sx + 0.5f) / SS;
        if (!inside(x, y)) continue;
        Blend(sx, sy, mOverride ? *mOverride : colorAt(x, y), alpha);
      }
    }
  }

  template <typename Inside>
  void Fill(float x0, float y0, float x1, float y1, Inside inside, Color c, float alpha = 1.0f) {
    FillFn(x0, y0, x1, y1, inside, [c](float, float) { return c; }, alpha);
  }

  // Soft radial light: opacity falls from `alpha` at the centre to 0 at radius.
  // Not affected by the silhouette colour.
  void Glow(float cx, float cy, float radius, Color c, float alpha);

  void VerticalGradient(Color top, Color bottom);

  // Box-filters the samples down to 8-bit RGB, row by row.
  std::vector<uint8_t> Resolve() const;

 private:
  static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
  void Blend(int sx, int sy, Color c, float alpha);

  int mWidth;
  int mHeight;
  std::vector<float> mSamples;  // (width*SS) x (height*SS) x RGB, 0..1
  std::optional<Color> mOverride;
};

// Writes 8-bit RGB rows as a baseline JPEG; returns false (with a message in
// `error`) when the file cannot be written.
bool WriteJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
               int quality, std::string& error);

}  // namespace content
