// Pictures for the painter: run-time textures, smooth scaling, and the seven
// effect materials of the quiz pictures (sprites are in Sprites.cpp).
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/sdl/Painter.h"

namespace engine {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr int kCircleSegments = 72;

}  // namespace

// Textures are kept as ARGB8888, the format SDL's software blitters are
// fastest with; pictures in memory are RGBA bytes.
SDL_Texture* MakeRgbaTexture(SDL_Renderer* r, int w, int h, const std::uint8_t* rgba, SDL_ScaleMode mode) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  UpdateRgbaTexture(t, w, h, rgba);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, mode);
  return t;
}

void UpdateRgbaTexture(SDL_Texture* t, int w, int h, const std::uint8_t* rgba) {
  std::vector<std::uint8_t> argb(static_cast<std::size_t>(w) * h * 4);
  SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba, w * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4);
  SDL_UpdateTexture(t, nullptr, argb.data(), w * 4);
}

namespace {

bool Opaque(const Texture& t) {
  for (std::size_t i = 3; i < t.rgba.size(); i += 4)
    if (t.rgba[i] != 255) return false;
  return true;
}

std::optional<SDL_FRect> Intersect(SDL_FRect a, SDL_FRect b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return SDL_FRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba, int stride,
              std::string& error) {
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba, stride)) {
    error = "cannot write the picture " + path;
    return false;
  }
  return true;
}

const Painter::GpuPicture* Painter::Uploaded(const TextureHandle& texture) {
  if (!texture || texture->width <= 0 || texture->height <= 0 ||
      texture->rgba.size() < static_cast<std::size_t>(texture->width) * texture->height * 4)
    return nullptr;
  auto it = mUploads.find(texture.get());
  if (it != mUploads.end() && (it->second.source.expired() || it->second.source.lock() != texture)) {
    // The address was reused by another picture.
    if (it->second.picture.texture) SDL_DestroyTexture(it->second.picture.texture);
    mUploads.erase(it);
    it = mUploads.end();
  }
  if (it == mUploads.end()) {
    Upload up;
    up.source = texture;
    up.revision = texture->revision;
    up.picture.width = texture->width;
    up.picture.height = texture->height;
    up.picture.pixels = texture;
    up.picture.opaque = Opaque(*texture);
    up.picture.texture = MakeRgbaTexture(mRenderer, texture->width, texture->height, texture->rgba.data(),
                                     SDL_ScaleModeLinear);
    it = mUploads.emplace(texture.get(), std::move(up)).first;
  } else if (it->second.revision != texture->revision && it->second.picture.texture) {
    UpdateRgbaTexture(it->second.picture.texture, texture->width, texture->height, texture->rgba.data());
    it->second.revision = texture->revision;
    it->second.picture.opaque = Opaque(*texture);
  }
  return it->second.picture.texture ? &it->second.picture : nullptr;
}

const Painter::GpuPicture* Painter::Picture(const Image& image) {
  if (image.texture) return Uploaded(image.texture);
  if (!image.sprite.empty()) return Sprite(image.sprite);
  return nullptr;
}

void Painter::DrawTexturedQuad(SDL_Texture* tex, SDL_FRect d, float u0, float v0, float u1, float v1, Color tint) {
  SDL_Color c{tint.r, tint.g, tint.b, tint.a};
  SDL_Vertex v[4] = {{{d.x, d.y}, c, {u0, v0}},
                     {{d.x + d.w, d.y}, c, {u1, v0}},
                     {{d.x + d.w, d.y + d.h}, c, {u1, v1}},
                     {{d.x, d.y + d.h}, c, {u0, v1}}};
  int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(mRenderer, tex, v, 4, idx, 6);
}

SDL_Texture* Painter::Scaled(const GpuPicture& pic, int w, int h) {
  auto key = std::make_tuple(pic.pixels.get(), w, h);
  auto it = mScaled.find(key);
  if (it != mScaled.end() && (it->second.source.lock() != pic.pixels || it->second.revision != pic.pixels->revision)) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    mScaled.erase(it);
    it = mScaled.end();
  }
  if (it == mScaled.end()) {
    const Texture& src = *pic.pixels;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    stbir_resize_uint8_srgb(src.rgba.data(), src.width, src.height, src.width * 4, out.data(), w, h, w * 4, 4, 3, 0);
    ScaledPicture sp;
    sp.source = pic.pixels;
    sp.revision = src.revision;
    sp.texture = MakeRgbaTexture(mRenderer, w, h, out.data(), SDL_ScaleModeNearest);
    it = mScaled.emplace(key, sp).first;
  }
  it->second.lastUsed = mFrame;
  return it->second.texture;
}

void Painter::DrawPlain(const GpuPicture& pic, SDL_FRect dst, Color tint) {
  SDL_Texture* tex = pic.texture;
  // SDL's software renderer scales blended pictures without smoothing; a
  // smoothly resized copy at the drawn size is made (and kept) instead.
  if (!mUseGeometry) {
    int w = static_cast<int>(std::lround(dst.w)), h = static_cast<int>(std::lround(dst.h));
    if (w > 0 && h > 0 && w <= 4096 && h <= 4096 && (std::abs(w - pic.width) > 1 || std::abs(h - pic.height) > 1) &&
        Pixels(pic)) {
      if (SDL_Texture* scaled = Scaled(pic, w, h)) {
        tex = scaled;
        dst = SDL_FRect{std::round(dst.x), std::round(dst.y), static_cast<float>(w), static_cast<float>(h)};
      }
    }
  }
  // An opaque picture drawn fully opaque is copied without blending.
  bool copy = pic.opaque && tint.a == 255;
  SDL_SetTextureBlendMode(tex, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(tex, tint.a);
  SDL_RenderCopyF(mRenderer, tex, nullptr, &dst);
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
}

void Painter::DrawPicture(Rect rect, const Image& image, Color tint) {
  const GpuPicture* pic = Picture(image);
  if (!pic || tint.a == 0) return;
  SDL_FRect dst = ToPixels(rect);
  if (image.preserveAspect && pic->width > 0 && pic->height > 0) {
    float k = std::min(dst.w / static_cast<float>(pic->width), dst.h / static_cast<float>(pic->height));
    float w = static_cast<float>(pic->width) * k, h = static_cast<float>(pic->height) * k;
    dst = {dst.x + (dst.w - w) * 0.5f, dst.y + (dst.h - h) * 0.5f, w, h};
  }
  const std::string& m = image.material;
  if (m.empty() || m == materials::kTwoPhoto) {
    DrawPlain(*pic, dst, tint);
  } else if (m == materials::kMosaic) {
    DrawMosaic(*pic, dst, tint, image.GetFloat("_BlockNum", 15.0f));
  } else if (m == materials::kBarV || m == materials::kBarH) {
    float pos[1] = {image.GetFloat("_Position", -1.0f)};
    DrawBars(*pic, dst, tint, m == materials::kBarV, pos, 1, image.GetFloat("_Width", 0.0666667f));
  } else if (m == materials::kTwoBarV || m == materials::kTwoBarH) {
    float pos[2] = {image.GetFloat("_Position", -1.0f), image.GetFloat("_Position2", -1.0f)};
    DrawBars(*pic, dst, tint, m == materials::kTwoBarV, pos, 2, image.GetFloat("_Width", 0.0333333f));
  } else if (m == materials::kCircle) {
    Vec2 c[2] = {{image.GetFloat("_Point1X", -1.0f), image.GetFloat("_Point1Y", -1.0f)},
                 {image.GetFloat("_Point2X", -1.0f), image.GetFloat("_Point2Y", -1.0f)}};
    DrawCircles(*pic, dst, tint, c, 2, image.GetFloat("_Radius", 0.125f));
  } else {
    if (mWarned.insert("material:" + m).second) Log::Warn("draw: unknown material \"" + m + "\", drawn plainly");
    DrawPlain(*pic, dst, tint);
  }
}

// Square blocks, `blockNum` of them across (at least one); each block is the
// average colour of the picture under it. The block picture is made once per
// block count and scaled up without smoothing.
void Painter::DrawMosaic(const GpuPicture& pic, SDL_FRect dst, Color tint, float blockNum) {
  if (!Pixels(pic)) {
    DrawPlain(pic, dst, tint);
    return;
  }
  const Texture& src = *pic.pixels;
  int cols = std::clamp(static_cast<int>(std::floor(blockNum)), 1, src.width);
  float blockPx = static_cast<float>(src.width) / static_cast<float>(cols);
  int rows = std::clamp(static_cast<int>(std::lround(static_cast<float>(src.height) / blockPx)), 1, src.height);

  Mosaic& m = mMosaics[&src];
  if (m.source.expired() || m.source.lock() != pic.pixels || m.revision != src.revision || m.cols != cols ||
      m.rows != rows || !m.texture) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(cols) * rows * 4);
    for (int by = 0; by < rows; ++by) {
      int y0 = by * src.height / rows, y1 = (by + 1) * src.height / rows;
      for (int bx = 0; bx < cols; ++bx) {
        int x0 = bx * src.width / cols, x1 = (bx + 1) * src.width / cols;
        // Colours are averaged weighted by alpha so that transparent pixels
        // do not darken the block.
        std::uint64_t sr = 0, sg = 0, sb = 0, sa = 0, count = 0;
        for (int y = y0; y < y1; ++y) {
          const std::uint8_t* p = &src.rgba[(static_cast<std::size_t>(y) * src.width + x0) * 4];
          for (int x = x0; x < x1; ++x, p += 4) {
            sr += static_cast<std::uint64_t>(p[0]) * p[3];
            sg += static_cast<std::uint64_t>(p[1]) * p[3];
            sb += static_cast<std::uint64_t>(p[2]) * p[3];
            sa += p[3];
            ++count;
          }
        }
        std::uint8_t* o = &out[(static_cast<std::size_t>(by) * cols + bx) * 4];
        if (sa > 0) {
          o[0] = static_cast<std::uint8_t>((sr + sa / 2) / sa);
          o[1] = static_cast<std::uint8_t>((sg + sa / 2) / sa);
          o[2] = static_cast<std::uint8_t>((sb + sa / 2) / sa);
        }
        o[3] = count ? static_cast<std::uint8_t>((sa + count / 2) / count) : 0;
      }
    }
    if (m.texture) SDL_DestroyTexture(m.texture);
    m.texture = MakeRgbaTexture(mRenderer, cols, rows, out.data(), SDL_ScaleModeNearest);
    m.source = pic.pixels;
    m.revision = src.revision;
    m.cols = cols;
    m.rows = rows;
  }
  if (!m.texture) return;
  // An opaque picture drawn plainly is stretched without blending (SDL's
  // fast path on the software renderer).
  bool copy = pic.opaque && tint == Color::White();
  SDL_SetTextureBlendMode(m.texture, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(m.texture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(m.texture, tint.a);
  SDL_RenderCopyF(mRenderer, m.texture, nullptr, &dst);
}

// Each bar is `width` wide (in picture widths for vertical bars, heights for
// horizontal ones) and centred at its position; only the picture under a bar
// is drawn.
void Painter::DrawBars(const GpuPicture& pic, SDL_FRect dst, Color tint, bool vertical, const float* positions,
                       int count, float width) {
  float half = std::max(0.0f, width) * 0.5f;
  for (int i = 0; i < count; ++i) {
    float a = std::clamp(positions[i] - half, 0.0f, 1.0f);
    float b = std::clamp(positions[i] + half, 0.0f, 1.0f);
    if (b <= a) continue;
    SDL_FRect part = dst;
    if (vertical) {
      part.x = dst.x + dst.w * a;
      part.w = dst.w * (b - a);
      DrawTexturedQuad(pic.texture, part, a, 0.0f, b, 1.0f, tint);
    } else {
      part.y = dst.y + dst.h * a;
      part.h = dst.h * (b - a);
      DrawTexturedQuad(pic.texture, part, 0.0f, a, 1.0f, b, tint);
    }
  }
}

// Each circle shows the picture inside it, cut to the picture's rectangle.
// The radius is in picture widths: the circles stay round on any picture.
// With geometry (GPU renderers) a circle is a polygon cut to the rectangle
// and drawn as a triangle fan whose texture coordinates follow the picture;
// on the software renderer, whose triangle filler is slow, it is drawn as one
// picture span per pixel row, which covers the same pixels.
void Painter::DrawCircles(const GpuPicture& pic, SDL_FRect dst, Color tint, const Vec2* centres, int count,
                          float radius) {
  float rpx = std::max(0.0f, radius) * dst.w;
  if (rpx <= 0.0f || dst.w <= 0 || dst.h <= 0) return;
  SDL_Color c{tint.r, tint.g, tint.b, tint.a};
  std::vector<SDL_FPoint> poly, next;
  for (int i = 0; i < count; ++i) {
    float cx = dst.x + centres[i].x * dst.w, cy = dst.y + centres[i].y * dst.h;
    if (!Intersect(dst, SDL_FRect{cx - rpx, cy - rpx, 2 * rpx, 2 * rpx})) continue;
    poly.clear();
    for (int k = 0; k < kCircleSegments; ++k) {
      float a = kTwoPi * static_cast<float>(k) / kCircleSegments;
      poly.push_back({cx + rpx * std::cos(a), cy + rpx * std::sin(a)});
    }
    // Sutherland-Hodgman against the four edges; a convex shape stays convex.
    const float x0 = dst.x, y0 = dst.y, x1 = dst.x + dst.w, y1 = dst.y + dst.h;
    for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
      auto inside = [&](SDL_FPoint p) {
        switch (edge) {
          case 0: return p.x >= x0;
          case 1: return p.x <= x1;
          case 2: return p.y >= y0;
          default: return p.y <= y1;
        }
      };
      auto cross = [&](SDL_FPoint a, SDL_FPoint b) {
        float t = 0;
        switch (edge) {
          case 0: t = (x0 - a.x) / (b.x - a.x); break;
          case 1: t = (x1 - a.x) / (b.x - a.x); break;
          case 2: t = (y0 - a.y) / (b.y - a.y); break;
          default: t = (y1 - a.y) / (b.y - a.y); break;
        }
        return SDL_FPoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      };
      next.clear();
      for (std::size_t k = 0; k < poly.size(); ++k) {
        SDL_FPoint a = poly[k], b = poly[(k + 1) % poly.size()];
        bool ina = inside(a), inb = inside(b);
        if (ina) next.push_back(a);
        if (ina != inb) next.push_back(cross(a, b));
      }
      poly.swap(next);
    }
    if (poly.size() < 3) continue;
    if (!mUseGeometry) {
      CircleSpans(pic, dst, tint, cx, cy, rpx);
      continue;
    }
    mVerts.clear();
    mIndices.clear();
    for (const SDL_FPoint& p : poly)
      mVerts.push_back({p, c, {std::clamp((p.x - dst.x) / dst.w, 0.0f, 1.0f), std::clamp((p.y - dst.y) / dst.h, 0.0f, 1.0f)}});
    for (int k = 1; k + 1 < static_cast<int>(poly.size()); ++k) mIndices.insert(mIndices.end(), {0, k, k + 1});
    SDL_RenderGeometry(mRenderer, pic.texture, mVerts.data(), static_cast<int>(mVerts.size()), mIndices.data(),
                       static_cast<int>(mIndices.size()));
  }
}

void Painter::CircleSpans(const GpuPicture& pic, SDL_FRect dst, Color tint, float cx, float cy, float r) {
  bool copy = pic.opaque && tint.a == 255;
  SDL_SetTextureBlendMode(pic.texture, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(pic.texture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(pic.texture, tint.a);
  const float sx = static_cast<float>(pic.width) / dst.w, sy = static_cast<float>(pic.height) / dst.h;
  int ya = static_cast<int>(std::floor(std::max(cy - r, dst.y)));
  int yb = static_cast<int>(std::ceil(std::min(cy + r, dst.y + dst.h)));
  for (int y = ya; y < yb; ++y) {
    // The row's pixel centres inside the circle and the picture.
    float py = static_cast<float>(y) + 0.5f;
    if (py < dst.y || py >= dst.y + dst.h) continue;
    float dy = py - cy;
    if (std::fabs(dy) >= r) continue;
    float half = std::sqrt(r * r - dy * dy);
    int xa = static_cast<int>(std::ceil(std::max(cx - half, dst.x) - 0.5f));
    int xb = static_cast<int>(std::floor(std::min(cx + half, dst.x + dst.w) - 0.5f)) + 1;
    if (xb <= xa) continue;
    SDL_FRect src{(static_cast<float>(xa) - dst.x) * sx, (static_cast<float>(y) - dst.y) * sy,
                  static_cast<float>(xb - xa) * sx, sy};
    SDL_Rect srci{static_cast<int>(std::lround(src.x)), static_cast<int>(std::floor(src.y)),
                  std::max(1, static_cast<int>(std::lround(src.w))), std::max(1, static_cast<int>(std::lround(src.h)))};
    srci.x = std::clamp(srci.x, 0, pic.width - 1);
    srci.y = std::clamp(srci.y, 0, pic.height - 1);
    srci.w = std::min(srci.w, pic.width - srci.x);
    srci.h = std::min(srci.h, pic.height - srci.y);
    SDL_Rect d{xa, y, xb - xa, 1};
    SDL_RenderCopy(mRenderer, pic.texture, &srci, &d);
  }
  SDL_SetTextureColorMod(pic.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(pic.texture, 255);
  SDL_SetTextureBlendMode(pic.texture, SDL_BLENDMODE_BLEND);
}

}  // namespace engine
