/*
 * Paints filled shapes onto a grid of SS by SS float samples per pixel and turns the result into
 * 8-bit RGB and JPEG. Painting goes through Blend, which mixes straight into mSamples, so calls
 * cover each other in order. Resolve averages the samples without changing them, and its rows have
 * the layout WriteJpeg reads. Colour helpers and a text-seeded number generator serve the code
 * that draws.
 */
#include "tools/content/Canvas.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>

namespace content {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

// Never fails: fewer than six digits give black, a character that is not a hex digit counts as 0,
// and anything after the sixth is ignored.
Color Hex(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() < 6) return {};
  auto byte = [&](int i) { return (HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])) / 255.0f; };
  return {byte(0), byte(2), byte(4)};
}

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Color Lighter(Color c, float t) { return Mix(c, {1, 1, 1}, t); }
Color Darker(Color c, float t) { return Mix(c, {0, 0, 0}, t); }

uint64_t HashText(std::string_view text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char ch : text) {
    h ^= ch;
    h *= 1099511628211ull;
  }
  return h;
}

// Setting the lowest bit keeps the state from being zero, a value xorshift could never leave.
Rng::Rng(std::string_view seed) : mState(HashText(seed) | 1) {}

uint32_t Rng::Next() {
  mState ^= mState << 13;
  mState ^= mState >> 7;
  mState ^= mState << 17;
  return static_cast<uint32_t>(mState >> 16);
}

float Rng::Uniform(float a, float b) { return a + (b - a) * (Next() % 1000000) / 1000000.0f; }

// An empty or reversed range returns a without drawing a number, so the sequence that follows does
// not shift.
int Rng::Int(int a, int b) { return b <= a ? a : a + static_cast<int>(Next() % static_cast<uint32_t>(b - a)); }

// Samples start at 1.0, so an unpainted canvas is white.
Canvas::Canvas(int width, int height)
    : mWidth(width), mHeight(height), mSamples(static_cast<size_t>(width) * SS * height * SS * 3, 1.0f) {}

void Canvas::Blend(int sx, int sy, Color c, float alpha) {
  // There is no range check here; callers clamp sx and sy to the sample grid first.
  float* p = &mSamples[(static_cast<size_t>(sy) * mWidth * SS + sx) * 3];
  p[0] += (c.r - p[0]) * alpha;
  p[1] += (c.g - p[1]) * alpha;
  p[2] += (c.b - p[2]) * alpha;
}

void Canvas::Glow(float cx, float cy, float radius, Color c, float alpha) {
  const float r2 = radius * radius;
  const int sx0 = Clamp(static_cast<int>((cx - radius) * SS), 0, mWidth * SS);
  const int sy0 = Clamp(static_cast<int>((cy - radius) * SS), 0, mHeight * SS);
  const int sx1 = Clamp(static_cast<int>((cx + radius) * SS) + 1, 0, mWidth * SS);
  const int sy1 = Clamp(static_cast<int>((cy + radius) * SS) + 1, 0, mHeight * SS);
  for (int sy = sy0; sy < sy1; ++sy) {
    const float dy = (sy + 0.5f) / SS - cy;
    for (int sx = sx0; sx < sx1; ++sx) {
      const float dx = (sx + 0.5f) / SS - cx;
      const float d2 = dx * dx + dy * dy;
      // Besides trimming the corners, this skips every sample when radius is 0, so the division
      // below is not reached.
      if (d2 >= r2) continue;
      const float f = 1.0f - std::sqrt(d2 / r2);
      // Squaring makes the light fade quickly: halfway to the edge a quarter of alpha is left.
      Blend(sx, sy, c, alpha * f * f);
    }
  }
}

void Canvas::VerticalGradient(Color top, Color bottom) {
  const int rows = mHeight * SS;
  for (int sy = 0; sy < rows; ++sy) {
    const Color c = Mix(top, bottom, (sy + 0.5f) / rows);
    for (int sx = 0; sx < mWidth * SS; ++sx) Blend(sx, sy, c, 1.0f);
  }
}

std::vector<uint8_t> Canvas::Resolve() const {
  std::vector<uint8_t> out(static_cast<size_t>(mWidth) * mHeight * 3);
  const float norm = 1.0f / (SS * SS);
  for (int y = 0; y < mHeight; ++y) {
    for (int x = 0; x < mWidth; ++x) {
      float acc[3] = {0, 0, 0};
      for (int j = 0; j < SS; ++j) {
        const float* row = &mSamples[((static_cast<size_t>(y) * SS + j) * mWidth * SS + x * SS) * 3];
        for (int i = 0; i < SS * 3; ++i) acc[i % 3] += row[i];
      }
      for (int k = 0; k < 3; ++k) {
        const float v = std::clamp(acc[k] * norm, 0.0f, 1.0f);
        out[(static_cast<size_t>(y) * mWidth + x) * 3 + k] = static_cast<uint8_t>(std::lround(v * 255.0f));
      }
    }
  }
  return out;
}

namespace {

// mgr has to stay the first member, because OnJpegError casts libjpeg's pointer to it back to the
// whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, err->message);
  // libjpeg requires that error_exit does not return, so control jumps back into WriteJpeg.
  std::longjmp(err->jump, 1);
}

}  // namespace

bool WriteJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
               int quality, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot open " + path + " for writing";
    return false;
  }
  jpeg_compress_struct info{};
  JpegError err{};
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  // Set before jpeg_create_compress so that a failure in any later libjpeg call lands here, where
  // the encoder and the file are released.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    std::fclose(file);
    error = std::string("jpeg encoder failed for ") + path + ": " + err.message;
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // rgb must hold width * height * 3 bytes. The cast is there because libjpeg takes non-const
    // rows, though it only reads them.
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(info.next_scanline) * width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  const bool ok = std::fclose(file) == 0;
  if (!ok) error = "cannot finish writing " + path;
  return ok;
}

}  // namespace content
