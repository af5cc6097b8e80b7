// Pictures for the painter: run-time textures, smooth scaling, and the seven
// effect materials of the quiz pictures (sprites are in Sprites.cpp).
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "engine/core/Log.h"
#include "engine/render/sdl/Painter.h"

namespace engine {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr int kCircleSegments = 72;

}  // namespace

namespace {

// A texture of ARGB8888 pixels (BGRA bytes on this little-endian machine),
// filled from `bytes` in that order, or from RGBA ones when `rgba`.
SDL_Texture* MakeTexture(SDL_Renderer* r, int w, int h, const std::uint8_t* bytes, bool rgba, SDL_ScaleMode mode) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  if (rgba)
    UpdateRgbaTexture(t, w, h, bytes);
  else
    SDL_UpdateTexture(t, nullptr, bytes, w * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, mode);
  return t;
}

}  // namespace

// Textures are kept as ARGB8888, the format SDL's software blitters are
// fastest with; pictures in memory are RGBA bytes.
SDL_Texture* MakeRgbaTexture(SDL_Renderer* r, int w, int h, const std::uint8_t* rgba, SDL_ScaleMode mode) {
  return MakeTexture(r, w, h, rgba, true, mode);
}

void UpdateRgbaTexture(SDL_Texture* t, int w, int h, const std::uint8_t* rgba) {
  std::vector<std::uint8_t> argb(static_cast<std::size_t>(w) * h * 4);
  SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba, w * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4);
  SDL_UpdateTexture(t, nullptr, argb.data(), w * 4);
}

// A large rectangle of fully opaque pixels around the picture's middle (a
// card's white face), or an empty one.
SDL_Rect OpaqueCore(const std::uint8_t* rgba, int w, int h) {
  auto opaque = [&](int x, int y) { return rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] == 255; };
  if (w < 8 || h < 8 || !opaque(w / 2, h / 2)) return {};
  int x0 = w / 2, x1 = w / 2 + 1;
  while (x0 > 0 && opaque(x0 - 1, h / 2)) --x0;
  while (x1 < w && opaque(x1, h / 2)) ++x1;
  auto row = [&](int y) {
    for (int x = x0; x < x1; ++x)
      if (!opaque(x, y)) return false;
    return true;
  };
  int y0 = h / 2, y1 = h / 2 + 1;
  while (y0 > 0 && row(y0 - 1)) --y0;
  while (y1 < h && row(y1)) ++y1;
  // Worth splitting the picture only when the core is most of it.
  if (static_cast<long>(x1 - x0) * (y1 - y0) * 2 < static_cast<long>(w) * h) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

std::optional<Color> UniformColour(const std::uint8_t* rgba, std::size_t bytes) {
  if (bytes < 4) return std::nullopt;
  for (std::size_t i = 4; i + 3 < bytes; i += 4)
    if (std::memcmp(rgba + i, rgba, 4) != 0) return std::nullopt;
  return Color{rgba[0], rgba[1], rgba[2], rgba[3]};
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

// The light a mask draws round what it reveals: warm white at the edge of
// the revealed part, fading to nothing `glow` pixels out over what the
// picture still hides. Its profile falls fast first, like a soft glow.
constexpr SDL_Color kGlowColour{255, 244, 250, 220};
constexpr float kGlowStops[][2] = {{0.0f, 1.0f}, {0.3f, 0.42f}, {1.0f, 0.0f}};  // distance, strength
constexpr int kGlowSegments = 48;

SDL_Color GlowAt(float strength, Color tint) {
  auto mix = [](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((a * b + 127) / 255); };
  return {mix(kGlowColour.r, tint.r), mix(kGlowColour.g, tint.g), mix(kGlowColour.b, tint.b),
          static_cast<std::uint8_t>(std::lround(kGlowColour.a * strength * static_cast<float>(tint.a) / 255.0f))};
}

// The glow on both sides of a bar that reveals `from` … `to` along its axis
// (pixels), across the whole picture `dst`.
void AddBarGlow(std::vector<SDL_Vertex>& verts, std::vector<int>& indices, SDL_FRect dst, bool vertical, float from,
                float to, float glow, Color tint) {
  const float c0 = vertical ? dst.y : dst.x, c1 = vertical ? dst.y + dst.h : dst.x + dst.w;
  auto at = [vertical](float along, float across, SDL_Color c) {
    return SDL_Vertex{vertical ? SDL_FPoint{along, across} : SDL_FPoint{across, along}, c, {0.0f, 0.0f}};
  };
  for (const auto& [edge, outward] : {std::pair{from, -1.0f}, std::pair{to, 1.0f}}) {
    for (std::size_t k = 0; k + 1 < std::size(kGlowStops); ++k) {
      const float u0 = edge + outward * glow * kGlowStops[k][0], u1 = edge + outward * glow * kGlowStops[k + 1][0];
      const SDL_Color a = GlowAt(kGlowStops[k][1], tint), b = GlowAt(kGlowStops[k + 1][1], tint);
      const int first = static_cast<int>(verts.size());
      verts.insert(verts.end(), {at(u0, c0, a), at(u0, c1, a), at(u1, c1, b), at(u1, c0, b)});
      indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
  }
}

// The glow round a circle of radius `r` (pixels) about `centre`.
void AddCircleGlow(std::vector<SDL_Vertex>& verts, std::vector<int>& indices, Vec2 centre, float r, float glow,
                   Color tint) {
  const int first = static_cast<int>(verts.size());
  constexpr int kRings = static_cast<int>(std::size(kGlowStops));
  for (int k = 0; k < kGlowSegments; ++k) {
    const float a = kTwoPi * static_cast<float>(k) / kGlowSegments;
    for (const auto& [distance, strength] : kGlowStops) {
      const float rr = r + glow * distance;
      verts.push_back({{centre.x + rr * std::cos(a), centre.y + rr * std::sin(a)}, GlowAt(strength, tint), {0, 0}});
    }
  }
  for (int k = 0; k < kGlowSegments; ++k) {
    const int here = first + k * kRings, next = first + (k + 1) % kGlowSegments * kRings;
    for (int ring = 0; ring + 1 < kRings; ++ring)
      indices.insert(indices.end(), {here + ring, next + ring, next + ring + 1, here + ring, next + ring + 1,
                                     here + ring + 1});
  }
}

// Whether a circle of radius r about c covers any of `rect`.
bool CircleMeets(SDL_FRect rect, Vec2 c, float r) {
  const float dx = c.x - std::clamp(c.x, rect.x, rect.x + rect.w), dy = c.y - std::clamp(c.y, rect.y, rect.y + rect.h);
  return dx * dx + dy * dy < r * r;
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

std::uint64_t Painter::NewPictureId() {
  static std::uint64_t last = 0;
  return ++last;
}

const Painter::GpuPicture* Painter::Uploaded(const TextureHandle& texture) {
  if (!texture || texture->width <= 0 || texture->height <= 0 ||
      texture->rgba.size() < static_cast<std::size_t>(texture->width) * texture->height * 4)
    return nullptr;
  // An upload holds its picture, so the address stays its own while it lives.
  auto it = mUploads.find(texture.get());
  if (it == mUploads.end()) {
    Upload up;
    up.revision = texture->revision;
    up.picture.width = texture->width;
    up.picture.height = texture->height;
    up.picture.pixels = texture;
    up.picture.opaque = Opaque(*texture);
    up.picture.uniform = UniformColour(texture->rgba.data(), texture->rgba.size());
    up.picture.core = OpaqueCore(texture->rgba.data(), texture->width, texture->height);
    up.picture.texture = MakeRgbaTexture(mRenderer, texture->width, texture->height, texture->rgba.data(),
                                     SDL_ScaleModeLinear);
    it = mUploads.emplace(texture.get(), std::move(up)).first;
  } else if (it->second.revision != texture->revision && it->second.picture.texture) {
    UpdateRgbaTexture(it->second.picture.texture, texture->width, texture->height, texture->rgba.data());
    it->second.revision = texture->revision;
    it->second.picture.opaque = Opaque(*texture);
    it->second.picture.uniform = UniformColour(texture->rgba.data(), texture->rgba.size());
    it->second.picture.core = OpaqueCore(texture->rgba.data(), texture->width, texture->height);
  }
  return it->second.picture.texture ? &it->second.picture : nullptr;
}

const Painter::GpuPicture* Painter::Picture(const Image& image) {
  if (image.texture) return Uploaded(image.texture);
  if (!image.sprite.empty()) return Sprite(image.sprite);
  return nullptr;
}

const Painter::GpuPicture* Painter::MadePicture(const Image& image) const {
  if (image.texture) {
    auto it = mUploads.find(image.texture.get());
    return it != mUploads.end() && it->second.revision == image.texture->revision && it->second.picture.texture
               ? &it->second.picture
               : nullptr;
  }
  auto it = mSprites.find(image.sprite);
  return it != mSprites.end() && it->second.picture ? &*it->second.picture : nullptr;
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

bool Painter::HeldStill(const GpuPicture& pic, int w, int h) {
  DrawnSizes& sizes = mDrawnSizes[pic.id];
  if (sizes.frame != mFrame) {
    sizes.before.clear();
    if (sizes.frame + 1 == mFrame) sizes.before.swap(sizes.now);
    sizes.now.clear();
    sizes.frame = mFrame;
  }
  auto at = [w, h](const std::vector<DrawnSize>& list) {
    return std::find_if(list.begin(), list.end(), [&](const DrawnSize& s) { return s.w == w && s.h == h; });
  };
  auto here = at(sizes.now);
  if (here == sizes.now.end()) {
    auto last = at(sizes.before);
    here = sizes.now.insert(sizes.now.end(), DrawnSize{w, h, last == sizes.before.end() ? 1 : last->frames + 1});
  }
  return here->frames >= kStillFrames || sizes.before.empty();
}

const Painter::ScaledPicture* Painter::Scaled(const GpuPicture& pic, int w, int h, bool make) {
  const auto key = std::make_tuple(pic.id, w, h);
  const std::uint32_t revision = pic.pixels ? pic.pixels->revision : 0u;
  auto it = mScaled.find(key);
  if (it != mScaled.end() && it->second.revision != revision) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    mScaled.erase(it);
    it = mScaled.end();
  }
  if (it == mScaled.end()) {
    if (!make) return nullptr;
    // The source pixels: the picture's own RGBA, else (a sprite on the
    // software renderer) its texture's BGRA read in place, else a sprite's
    // file. The resize treats the three colour channels alike, so either
    // order gives the same copy in that order.
    const std::uint8_t* bytes = nullptr;
    int pitch = 0;
    bool rgba = true, locked = false;
    if (!pic.pixels && !pic.sprite.empty()) {
      void* p = nullptr;
      if (TextureOf(pic) && SDL_LockTexture(pic.texture, nullptr, &p, &pitch) == 0) {
        bytes = static_cast<const std::uint8_t*>(p);
        rgba = false;
        locked = true;
      }
    }
    if (!bytes && Pixels(pic)) {
      bytes = pic.pixels->rgba.data();
      pitch = pic.pixels->width * 4;
    }
    if (!bytes) return nullptr;
    const std::vector<std::uint8_t> out = Resized(bytes, pic.width, pic.height, pitch, w, h);
    if (locked) SDL_UnlockTexture(pic.texture);
    return StoreScaled(pic, w, h, out, rgba);
  }
  it->second.lastUsed = mFrame;
  return &it->second;
}

std::vector<std::uint8_t> Resized(const std::uint8_t* bytes, int w, int h, int pitch, int toW, int toH) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(toW) * toH * 4);
  stbir_resize_uint8_srgb(bytes, w, h, pitch, out.data(), toW, toH, toW * 4, 4, 3, 0);
  return out;
}

const Painter::ScaledPicture* Painter::StoreScaled(const GpuPicture& pic, int w, int h,
                                                   const std::vector<std::uint8_t>& bytes, bool rgba) {
  ScaledPicture& sp = mScaled[std::make_tuple(pic.id, w, h)];
  if (sp.texture) SDL_DestroyTexture(sp.texture);
  sp.revision = pic.pixels ? pic.pixels->revision : 0u;
  sp.texture = MakeTexture(mRenderer, w, h, bytes.data(), rgba, SDL_ScaleModeNearest);
  sp.core = OpaqueCore(bytes.data(), w, h);
  sp.bytes = sp.texture ? bytes.size() : 0;
  sp.lastUsed = mFrame;
  return &sp;
}

void Painter::DropScaled(std::uint64_t id) {
  auto it = mScaled.lower_bound(std::make_tuple(id, std::numeric_limits<int>::min(), std::numeric_limits<int>::min()));
  while (it != mScaled.end() && std::get<0>(it->first) == id) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    it = mScaled.erase(it);
  }
}

std::size_t Painter::ScaledBytes() const {
  std::size_t bytes = 0;
  for (const auto& [key, copy] : mScaled) bytes += copy.bytes;
  return bytes;
}

SDL_Texture* Painter::AtDrawnSize(const GpuPicture& pic, SDL_FRect& dst, int& width, int& height, SDL_Rect* core) {
  width = pic.width, height = pic.height;
  TextureOf(pic);
  if (core) *core = pic.core;
  // SDL's software renderer scales pictures bilinearly, which loses detail
  // when shrinking; a smoothly resized copy at the drawn size is made (and
  // kept) instead, for sizes held still.
  if (mUseGeometry) return pic.texture;
  int w = static_cast<int>(std::lround(dst.w)), h = static_cast<int>(std::lround(dst.h));
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return pic.texture;
  const bool still = HeldStill(pic, w, h);
  if (std::abs(w - pic.width) <= 1 && std::abs(h - pic.height) <= 1) return pic.texture;
  const ScaledPicture* scaled = Scaled(pic, w, h, still);
  if (!scaled || !scaled->texture) {
    mDrewResizing = mDrewResizing || !still;
    return pic.texture;
  }
  dst = SDL_FRect{std::round(dst.x), std::round(dst.y), static_cast<float>(w), static_cast<float>(h)};
  width = w, height = h;
  if (core) *core = scaled->core;
  return scaled->texture;
}

void Painter::DrawPlain(const GpuPicture& pic, SDL_FRect dst, Color tint) {
  if (pic.uniform) {
    // One colour all over: a filled rectangle, much cheaper to blend.
    const Color c = pic.uniform->Multiply(tint);
    if (c.a == 0) return;
    SDL_SetRenderDrawBlendMode(mRenderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(mRenderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(mRenderer, &dst);
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
    return;
  }
  int w = 0, h = 0;
  SDL_Rect core{};
  SDL_Texture* tex = AtDrawnSize(pic, dst, w, h, &core);
  // An opaque picture drawn fully opaque is copied without blending.
  bool copy = pic.opaque && tint.a == 255;
  // A picture drawn as it is, pixel for pixel, with an opaque middle: the
  // middle is copied and only the edges around it are blended (the same
  // pixels; blending a fully opaque pixel gives the picture's own).
  if (!copy && !mUseGeometry && core.w > 0 && tint == Color::White() && dst.w == static_cast<float>(w) &&
      dst.h == static_cast<float>(h) && dst.x == std::floor(dst.x) && dst.y == std::floor(dst.y)) {
    const int x = static_cast<int>(dst.x), y = static_cast<int>(dst.y);
    const int cr = core.x + core.w, cb = core.y + core.h;
    const SDL_Rect edges[4] = {{0, 0, w, core.y}, {0, cb, w, h - cb}, {0, core.y, core.x, core.h}, {cr, core.y, w - cr, core.h}};
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_Rect to{x + core.x, y + core.y, core.w, core.h};
    SDL_RenderCopy(mRenderer, tex, &core, &to);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    for (const SDL_Rect& e : edges) {
      if (e.w <= 0 || e.h <= 0) continue;
      SDL_Rect d{x + e.x, y + e.y, e.w, e.h};
      SDL_RenderCopy(mRenderer, tex, &e, &d);
    }
    return;
  }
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
  // The masks' glow ("_Glow", in picture widths; none when absent) goes
  // under the revealed picture, cut to the picture's rectangle: it lights
  // only what stays hidden, never the picture itself.
  const float glow = std::max(0.0f, image.GetFloat("_Glow", 0.0f)) * dst.w;
  auto drawGlow = [&] {
    if (mIndices.empty()) return;
    PushClip(dst);
    SDL_RenderGeometry(mRenderer, nullptr, mVerts.data(), static_cast<int>(mVerts.size()), mIndices.data(),
                       static_cast<int>(mIndices.size()));
    PopClip();
  };
  mVerts.clear();
  mIndices.clear();
  if (m.empty() || m == materials::kTwoPhoto) {
    DrawPlain(*pic, dst, tint);
  } else if (m == materials::kMosaic) {
    DrawMosaic(*pic, dst, tint, image.GetFloat("_BlockNum", 15.0f));
  } else if (m == materials::kBarV || m == materials::kBarH || m == materials::kTwoBarV ||
             m == materials::kTwoBarH) {
    const bool two = m == materials::kTwoBarV || m == materials::kTwoBarH;
    const bool vertical = m == materials::kBarV || m == materials::kTwoBarV;
    const float pos[2] = {image.GetFloat("_Position", -1.0f), image.GetFloat("_Position2", -1.0f)};
    const int count = two ? 2 : 1;
    const float width = image.GetFloat("_Width", two ? 0.0333333f : 0.0666667f);
    if (glow > 0.0f) {
      const float start = vertical ? dst.x : dst.y, length = vertical ? dst.w : dst.h;
      const float half = std::max(0.0f, width) * 0.5f;
      for (int i = 0; i < count; ++i) {
        // Only a bar that reveals some of the picture glows, as DrawBars cuts it.
        if (std::clamp(pos[i] + half, 0.0f, 1.0f) <= std::clamp(pos[i] - half, 0.0f, 1.0f)) continue;
        AddBarGlow(mVerts, mIndices, dst, vertical, start + length * (pos[i] - half), start + length * (pos[i] + half),
                   glow, tint);
      }
      drawGlow();
    }
    DrawBars(*pic, dst, tint, vertical, pos, count, width);
  } else if (m == materials::kCircle) {
    Vec2 c[2] = {{image.GetFloat("_Point1X", -1.0f), image.GetFloat("_Point1Y", -1.0f)},
                 {image.GetFloat("_Point2X", -1.0f), image.GetFloat("_Point2Y", -1.0f)}};
    const float radius = image.GetFloat("_Radius", 0.125f);
    if (glow > 0.0f) {
      const float rpx = std::max(0.0f, radius) * dst.w;
      for (const Vec2& centre : c) {
        const Vec2 px{dst.x + centre.x * dst.w, dst.y + centre.y * dst.h};
        if (rpx > 0.0f && CircleMeets(dst, px, rpx)) AddCircleGlow(mVerts, mIndices, px, rpx, glow, tint);
      }
      drawGlow();
    }
    DrawCircles(*pic, dst, tint, c, 2, radius);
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
      DrawTexturedQuad(TextureOf(pic), part, a, 0.0f, b, 1.0f, tint);
    } else {
      part.y = dst.y + dst.h * a;
      part.h = dst.h * (b - a);
      DrawTexturedQuad(TextureOf(pic), part, 0.0f, a, 1.0f, b, tint);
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
  if (!mUseGeometry) {
    Vec2 px[2];
    int n = 0;
    for (int i = 0; i < count && n < 2; ++i) {
      Vec2 c{dst.x + centres[i].x * dst.w, dst.y + centres[i].y * dst.h};
      if (Intersect(dst, SDL_FRect{c.x - rpx, c.y - rpx, 2 * rpx, 2 * rpx})) px[n++] = c;
    }
    if (n > 0) DrawCircleSpans(pic, dst, tint, px, n, rpx);
    return;
  }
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
    mVerts.clear();
    mIndices.clear();
    for (const SDL_FPoint& p : poly)
      mVerts.push_back({p, c, {std::clamp((p.x - dst.x) / dst.w, 0.0f, 1.0f), std::clamp((p.y - dst.y) / dst.h, 0.0f, 1.0f)}});
    for (int k = 1; k + 1 < static_cast<int>(poly.size()); ++k) mIndices.insert(mIndices.end(), {0, k, k + 1});
    SDL_RenderGeometry(mRenderer, TextureOf(pic), mVerts.data(), static_cast<int>(mVerts.size()), mIndices.data(),
                       static_cast<int>(mIndices.size()));
  }
}

// The software renderer draws circles as one picture span per pixel row:
// the pixels whose centres lie inside a circle and the picture. A picture
// whose circles have not moved since the last frame (a round icon) is drawn
// once into a texture of its own and then copied whole.
void Painter::DrawCircleSpans(const GpuPicture& pic, SDL_FRect dst, Color tint, const Vec2* centres, int count,
                              float r) {
  CircleKey key{pic.id, pic.pixels ? pic.pixels->revision : 0u, dst.x, dst.y, dst.w, dst.h,
                centres[0].x, centres[0].y, count > 1 ? centres[1].x : centres[0].x,
                count > 1 ? centres[1].y : centres[0].y, r};
  auto [it, fresh] = mCircles.try_emplace(key);
  CachedCircles& cached = it->second;
  const bool steady = !fresh && cached.lastUsed + 1 == mFrame;
  cached.lastUsed = mFrame;
  if (!cached.texture && steady) {
    // Whole pixels around the picture; the spans are drawn shifted by
    // whole pixels, so they cover the same pixels.
    const int x0 = static_cast<int>(std::floor(dst.x)), y0 = static_cast<int>(std::floor(dst.y));
    const int w = static_cast<int>(std::ceil(dst.x + dst.w)) - x0, h = static_cast<int>(std::ceil(dst.y + dst.h)) - y0;
    SDL_Texture* target = SDL_GetRenderTarget(mRenderer);
    SDL_Texture* t = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (t && SDL_SetRenderTarget(mRenderer, t) == 0) {
      SDL_RenderSetClipRect(mRenderer, nullptr);
      SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 0);
      SDL_RenderClear(mRenderer);
      SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
      const Vec2 shift{static_cast<float>(x0), static_cast<float>(y0)};
      const Vec2 moved[2] = {centres[0] - shift, centres[count > 1 ? 1 : 0] - shift};
      // The picture's own pixels, alpha and all: the tint and the blending
      // come when the texture is drawn.
      CircleSpans(pic, SDL_FRect{dst.x - shift.x, dst.y - shift.y, dst.w, dst.h}, Color::White(), moved, count, r,
                  true);
      SDL_SetRenderTarget(mRenderer, target);
      ApplyClip();
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      cached.texture = t;
      cached.rect = SDL_Rect{x0, y0, w, h};
    } else if (t) {
      SDL_DestroyTexture(t);
      SDL_SetRenderTarget(mRenderer, target);
      ApplyClip();
    }
  }
  if (cached.texture) {
    SDL_SetTextureColorMod(cached.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(cached.texture, tint.a);
    SDL_RenderCopy(mRenderer, cached.texture, nullptr, &cached.rect);
    return;
  }
  CircleSpans(pic, dst, tint, centres, count, r, false);
}

void Painter::CircleSpans(const GpuPicture& pic, SDL_FRect dst, Color tint, const Vec2* centres, int count, float r,
                          bool copy) {
  // Rows come from the picture at its drawn size, as plain pictures do.
  int pw = 0, ph = 0;
  SDL_Texture* tex = AtDrawnSize(pic, dst, pw, ph, nullptr);
  copy = copy || (pic.opaque && tint.a == 255);
  SDL_SetTextureBlendMode(tex, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(tex, tint.a);
  const float sx = static_cast<float>(pw) / dst.w, sy = static_cast<float>(ph) / dst.h;
  float top = dst.y + dst.h, bottom = dst.y;
  for (int i = 0; i < count; ++i) {
    top = std::min(top, centres[i].y - r);
    bottom = std::max(bottom, centres[i].y + r);
  }
  int ya = static_cast<int>(std::floor(std::max(top, dst.y)));
  int yb = static_cast<int>(std::ceil(std::min(bottom, dst.y + dst.h)));
  for (int y = ya; y < yb; ++y) {
    // The row's pixel centres inside the picture and a circle; where the
    // circles overlap the picture is drawn once.
    float py = static_cast<float>(y) + 0.5f;
    if (py < dst.y || py >= dst.y + dst.h) continue;
    int spans[2][2];
    int n = 0;
    for (int i = 0; i < count; ++i) {
      float dy = py - centres[i].y;
      if (std::fabs(dy) >= r) continue;
      float half = std::sqrt(r * r - dy * dy);
      int xa = static_cast<int>(std::ceil(std::max(centres[i].x - half, dst.x) - 0.5f));
      int xb = static_cast<int>(std::floor(std::min(centres[i].x + half, dst.x + dst.w) - 0.5f)) + 1;
      if (xb <= xa) continue;
      if (n == 1 && xa <= spans[0][1] && xb >= spans[0][0]) {
        spans[0][0] = std::min(spans[0][0], xa);
        spans[0][1] = std::max(spans[0][1], xb);
      } else {
        spans[n][0] = xa, spans[n][1] = xb;
        ++n;
      }
    }
    for (int k = 0; k < n; ++k) {
      const int xa = spans[k][0], xb = spans[k][1];
      SDL_FRect src{(static_cast<float>(xa) - dst.x) * sx, (static_cast<float>(y) - dst.y) * sy,
                    static_cast<float>(xb - xa) * sx, sy};
      SDL_Rect srci{static_cast<int>(std::lround(src.x)), static_cast<int>(std::floor(src.y)),
                    std::max(1, static_cast<int>(std::lround(src.w))), std::max(1, static_cast<int>(std::lround(src.h)))};
      srci.x = std::clamp(srci.x, 0, pw - 1);
      srci.y = std::clamp(srci.y, 0, ph - 1);
      srci.w = std::min(srci.w, pw - srci.x);
      srci.h = std::min(srci.h, ph - srci.y);
      SDL_Rect d{xa, y, xb - xa, 1};
      SDL_RenderCopy(mRenderer, tex, &srci, &d);
    }
  }
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
}

}  // namespace engine
