// Rounded panels, borders and soft shadows for the painter. Every shape is
// snapped to whole pixels and built from filled rectangles (the straight
// parts, in colour bands for gradients) and small alpha masks for the round
// corners and the shadow rims, cached by size. This keeps the cost at the
// area drawn, which matters for the software renderer of the headless runs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/sdl/Painter.h"

namespace engine {

namespace {

Color Lerp(Color a, Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  auto mix = [t](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
  };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

int Snap(float v) { return static_cast<int>(std::lround(v)); }

float Coverage(float inside) { return std::clamp(inside + 0.5f, 0.0f, 1.0f); }

std::uint32_t Pack(Color c) {
  return (static_cast<std::uint32_t>(c.r) << 24) | (static_cast<std::uint32_t>(c.g) << 16) |
         (static_cast<std::uint32_t>(c.b) << 8) | c.a;
}

}  // namespace

Color Painter::GradientRow(Color top, Color bottom, int gy0, int gy1, int y) {
  if (gy1 <= gy0) return top;
  return Lerp(top, bottom, (static_cast<float>(y - gy0) + 0.5f) / static_cast<float>(gy1 - gy0));
}

void Painter::Solid(int x0, int y0, int x1, int y1, Color c) {
  if (x1 <= x0 || y1 <= y0 || c.a == 0) return;
  SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
  SDL_SetRenderDrawBlendMode(mRenderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(mRenderer, c.r, c.g, c.b, c.a);
  SDL_RenderFillRect(mRenderer, &r);
  SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
}

// Rows y0..y1 of a vertical gradient that runs from `top` at gy0 to `bottom`
// at gy1. Every pixel row takes the gradient's colour at its centre (rows of
// one colour are filled together), the same colour the round corners bake
// into their rows, so that corners and straight parts meet without a seam.
void Painter::Bands(int x0, int y0, int x1, int y1, Color top, Color bottom, int gy0, int gy1) {
  if (x1 <= x0 || y1 <= y0) return;
  if (top == bottom || gy1 <= gy0) {
    Solid(x0, y0, x1, y1, top);
    return;
  }
  int from = y0;
  Color run = GradientRow(top, bottom, gy0, gy1, y0);
  for (int y = y0 + 1; y <= y1; ++y) {
    Color c = y < y1 ? GradientRow(top, bottom, gy0, gy1, y) : run;
    if (y < y1 && c == run) continue;
    Solid(x0, from, x1, y, run);
    from = y;
    run = c;
  }
}

void Painter::CopyMask(SDL_Texture* mask, SDL_Rect src, SDL_Rect dst, Color c) {
  if (dst.w <= 0 || dst.h <= 0 || c.a == 0) return;
  SDL_SetTextureColorMod(mask, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(mask, c.a);
  SDL_RenderCopy(mRenderer, mask, &src, &dst);
}

const Painter::Mask* Painter::GetMask(MaskKind kind, int radius, int param, int packedColor) {
  auto key = std::make_tuple(static_cast<int>(kind), radius, param, packedColor);
  if (auto it = mMasks.find(key); it != mMasks.end()) {
    it->second.lastUsed = mFrame;
    return it->second.texture ? &it->second : nullptr;
  }
  Mask m;
  m.lastUsed = mFrame;
  const float rad = static_cast<float>(radius);
  int size = 0;
  std::vector<std::uint8_t> px;
  // A mask is white with alpha, or the packed colour when one is given.
  const bool baked = packedColor != 0;
  const std::uint8_t cr = baked ? static_cast<std::uint8_t>(packedColor >> 24) : 255;
  const std::uint8_t cg = baked ? static_cast<std::uint8_t>(packedColor >> 16) : 255;
  const std::uint8_t cb = baked ? static_cast<std::uint8_t>(packedColor >> 8) : 255;
  const float ca = baked ? static_cast<float>(packedColor & 0xFF) : 255.0f;
  auto put = [&](int i, int j, float alpha) {
    std::uint8_t* p = &px[(static_cast<std::size_t>(j) * size + i) * 4];
    p[0] = cr, p[1] = cg, p[2] = cb;
    p[3] = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * ca));
  };
  if (kind == MaskKind::Shadow) {
    // A rounded square of side 2 * radius + 1 blurred by `param` pixels (a
    // Gaussian of sigma param / 2, from the distance to the shape), with a
    // margin that holds the tail; the middle row and column stretch.
    const float blur = static_cast<float>(param), sigma = std::max(0.5f, blur * 0.5f);
    const int margin = static_cast<int>(std::ceil(1.5f * blur));
    size = 2 * (radius + margin) + 1;
    px.resize(static_cast<std::size_t>(size) * size * 4);
    const float c = static_cast<float>(size) * 0.5f;
    for (int j = 0; j < size; ++j)
      for (int i = 0; i < size; ++i) {
        float qx = std::fabs(static_cast<float>(i) + 0.5f - c) - 0.5f, qy = std::fabs(static_cast<float>(j) + 0.5f - c) - 0.5f;
        float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        float sd = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - rad;
        // As the straight rims do, the tail fainter than 2/255 is left out,
        // so that the corners end where the rims end.
        float a = 0.5f * std::erfc(sd / (sigma * 1.41421356f));
        put(i, j, a * ca < 2.0f ? 0.0f : a);
      }
  } else {
    size = 2 * radius;
    px.resize(static_cast<std::size_t>(size) * size * 4);
    const float inner = rad - static_cast<float>(param);
    for (int j = 0; j < size; ++j)
      for (int i = 0; i < size; ++i) {
        float dx = static_cast<float>(i) + 0.5f - rad, dy = static_cast<float>(j) + 0.5f - rad;
        float d = std::sqrt(dx * dx + dy * dy);
        float a = Coverage(rad - d);
        a -= inner > 0 ? Coverage(inner - d) : 0.0f;
        put(i, j, a);
      }
  }
  if (size > 0) {
    m.texture = MakeRgbaTexture(mRenderer, size, size, px.data(), SDL_ScaleModeNearest);
    m.size = size;
    m.bytes = px.size();
  }
  auto& slot = mMasks[key] = m;
  return slot.texture ? &slot : nullptr;
}

// The four round corners of a filled shape `height` rows tall, as one
// square picture of side 2 * rad: the top corners in the colours of the
// shape's first rad rows, the bottom ones in those of its last rad rows,
// each pixel's alpha its coverage. The colours are baked in (SDL's software
// blitter is much faster without colour modulation).
const Painter::Mask* Painter::Corners(int rad, int height, Color top, Color bottom) {
  if (top == bottom) height = 0;  // one colour: the height does not matter
  auto key = std::make_tuple(rad, height, Pack(top), Pack(bottom));
  if (auto it = mCorners.find(key); it != mCorners.end()) {
    it->second.lastUsed = mFrame;
    return it->second.texture ? &it->second : nullptr;
  }
  const int size = 2 * rad;
  const float r = static_cast<float>(rad);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
  for (int j = 0; j < size; ++j) {
    const int row = j < rad ? j : height - size + j;
    const Color c = height > 0 ? GradientRow(top, bottom, 0, height, row) : top;
    for (int i = 0; i < size; ++i) {
      float dx = static_cast<float>(i) + 0.5f - r, dy = static_cast<float>(j) + 0.5f - r;
      float a = Coverage(r - std::sqrt(dx * dx + dy * dy));
      std::uint8_t* p = &px[(static_cast<std::size_t>(j) * size + i) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
      p[3] = static_cast<std::uint8_t>(std::lround(a * static_cast<float>(c.a)));
    }
  }
  Mask m;
  m.lastUsed = mFrame;
  m.size = size;
  m.bytes = px.size();
  m.texture = MakeRgbaTexture(mRenderer, size, size, px.data(), SDL_ScaleModeNearest);
  auto& slot = mCorners[key] = m;
  return slot.texture ? &slot : nullptr;
}

void Painter::FillRounded(SDL_FRect r, float radius, Color top, Color bottom) {
  int x0 = Snap(r.x), y0 = Snap(r.y), x1 = Snap(r.x + r.w), y1 = Snap(r.y + r.h);
  if (x1 <= x0 || y1 <= y0) return;
  int rad = std::clamp(Snap(radius), 0, std::min(x1 - x0, y1 - y0) / 2);
  const Mask* mask = rad >= 1 ? Corners(rad, y1 - y0, top, bottom) : nullptr;
  if (!mask) {
    Bands(x0, y0, x1, y1, top, bottom, y0, y1);
    return;
  }
  const Color plain = Color::White();
  CopyMask(mask->texture, {0, 0, rad, rad}, {x0, y0, rad, rad}, plain);
  CopyMask(mask->texture, {rad, 0, rad, rad}, {x1 - rad, y0, rad, rad}, plain);
  CopyMask(mask->texture, {0, rad, rad, rad}, {x0, y1 - rad, rad, rad}, plain);
  CopyMask(mask->texture, {rad, rad, rad, rad}, {x1 - rad, y1 - rad, rad, rad}, plain);
  Bands(x0 + rad, y0, x1 - rad, y0 + rad, top, bottom, y0, y1);
  Bands(x0, y0 + rad, x1, y1 - rad, top, bottom, y0, y1);
  Bands(x0 + rad, y1 - rad, x1 - rad, y1, top, bottom, y0, y1);
}

void Painter::BorderRing(SDL_FRect r, float radius, float width, Color c) {
  int x0 = Snap(r.x), y0 = Snap(r.y), x1 = Snap(r.x + r.w), y1 = Snap(r.y + r.h);
  if (x1 <= x0 || y1 <= y0 || c.a == 0) return;
  int bw = std::max(1, Snap(width));
  int half = std::min(x1 - x0, y1 - y0) / 2;
  if (bw >= half) {
    FillRounded(r, radius, c, c);
    return;
  }
  // Corners at least as round as the border is wide, so that the corner
  // pieces and the straight pieces never overlap.
  int rad = std::clamp(std::max(Snap(radius), bw), 1, half);
  const Mask* mask = GetMask(MaskKind::Ring, rad, bw);
  if (!mask) return;
  CopyMask(mask->texture, {0, 0, rad, rad}, {x0, y0, rad, rad}, c);
  CopyMask(mask->texture, {rad, 0, rad, rad}, {x1 - rad, y0, rad, rad}, c);
  CopyMask(mask->texture, {0, rad, rad, rad}, {x0, y1 - rad, rad, rad}, c);
  CopyMask(mask->texture, {rad, rad, rad, rad}, {x1 - rad, y1 - rad, rad, rad}, c);
  Solid(x0 + rad, y0, x1 - rad, y0 + bw, c);
  Solid(x0 + rad, y1 - bw, x1 - rad, y1, c);
  Solid(x0, y0 + rad, x0 + bw, y1 - rad, c);
  Solid(x1 - bw, y0 + rad, x1, y1 - rad, c);
}

void Painter::Shadow(SDL_FRect r, float radius, float blur, Color c, const SDL_FRect* cover) {
  int x0 = Snap(r.x), y0 = Snap(r.y), x1 = Snap(r.x + r.w), y1 = Snap(r.y + r.h);
  if (x1 <= x0 || y1 <= y0 || c.a == 0) return;
  int b = Snap(blur);
  if (b < 1) {
    FillRounded(r, radius, c, c);
    return;
  }
  int rad = std::clamp(Snap(radius), 0, std::min(x1 - x0, y1 - y0) / 2);
  // The shadow colour is baked into its pictures: SDL's software blitter is
  // several times faster on plain per-pixel alpha than with colour
  // modulation, and a game has few shadow colours.
  const int packed = (c.r << 24) | (c.g << 16) | (c.b << 8) | c.a;
  const Mask* mask = GetMask(MaskKind::Shadow, rad, b, packed);
  if (!mask) return;
  const int T = mask->size, k = (T - 1) / 2, m = k - rad;
  SDL_Texture* t = mask->texture;
  const Color plain = Color::White();
  CopyMask(t, {0, 0, k, k}, {x0 - m, y0 - m, k, k}, plain);
  CopyMask(t, {T - k, 0, k, k}, {x1 - rad, y0 - m, k, k}, plain);
  CopyMask(t, {0, T - k, k, k}, {x0 - m, y1 - rad, k, k}, plain);
  CopyMask(t, {T - k, T - k, k, k}, {x1 - rad, y1 - rad, k, k}, plain);
  // The straight rims: strips whose rows (columns) each hold one alpha of
  // the same profile as the mask, cached by length. Stretching the mask
  // instead would take SDL's slow scaled blit on the software renderer.
  const float sigma = std::max(0.5f, static_cast<float>(b) * 0.5f);
  auto profile = [&](int i) {
    // Row (column) i of a rim lies m - i - 0.5 outside the shadow's edge.
    float outside = static_cast<float>(m) - (static_cast<float>(i) + 0.5f);
    return std::clamp(0.5f * std::erfc(outside / (sigma * 1.41421356f)), 0.0f, 1.0f);
  };
  // Parts wholly under an opaque panel that covers the shadow are skipped.
  int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  if (cover) cx0 = Snap(cover->x), cy0 = Snap(cover->y), cx1 = Snap(cover->x + cover->w), cy1 = Snap(cover->y + cover->h);
  auto hidden = [&](int ax, int ay, int bx, int by) {
    return cover && ax >= cx0 && ay >= cy0 && bx <= cx1 && by <= cy1;
  };
  const int W = (x1 - x0) - 2 * rad, H = (y1 - y0) - 2 * rad;
  for (int side = 0; side < 4; ++side) {
    const int len = side < 2 ? W : H;
    if (len <= 0) continue;
    // The pixel rectangle of row (column) i of this rim.
    auto place = [&](int i) -> SDL_Rect {
      switch (side) {
        case 0: return {x0 + rad, y0 - m + i, W, 1};
        case 1: return {x0 + rad, y1 + m - i - 1, W, 1};
        case 2: return {x0 - m + i, y0 + rad, 1, H};
        default: return {x1 + m - i - 1, y0 + rad, 1, H};
      }
    };
    int i = 0;
    while (i < k) {
      auto visible = [&](int j) {
        SDL_Rect p = place(j);
        // Rows fainter than 2/255 cannot be told from the background.
        return profile(j) * c.a >= 2.0f && !hidden(p.x, p.y, p.x + p.w, p.y + p.h);
      };
      if (!visible(i)) {
        ++i;
        continue;
      }
      int ia = i;
      while (i < k && visible(i)) ++i;
      int ib = i, n = ib - ia;
      auto key = std::make_tuple(side, len, rad, b, ia, ib, packed);
      auto it = mRims.find(key);
      if (it == mRims.end()) {
        const int tw = side < 2 ? len : n, th = side < 2 ? n : len;
        std::vector<std::uint8_t> px(static_cast<std::size_t>(tw) * th * 4);
        for (int y = 0; y < th; ++y)
          for (int x = 0; x < tw; ++x) {
            // Which profile row this pixel shows: rims 1 and 3 run inwards.
            int along = side < 2 ? y : x;
            int idx = (side == 0 || side == 2) ? ia + along : ib - 1 - along;
            std::uint8_t* q = &px[(static_cast<std::size_t>(y) * tw + x) * 4];
            q[0] = c.r, q[1] = c.g, q[2] = c.b;
            q[3] = static_cast<std::uint8_t>(std::lround(profile(idx) * c.a));
          }
        Mask rim;
        rim.texture = MakeRgbaTexture(mRenderer, tw, th, px.data(), SDL_ScaleModeNearest);
        rim.bytes = px.size();
        it = mRims.emplace(key, rim).first;
      }
      it->second.lastUsed = mFrame;
      if (!it->second.texture) continue;
      SDL_Rect first = place(ia), last = place(ib - 1);
      SDL_Rect dst{std::min(first.x, last.x), std::min(first.y, last.y), side < 2 ? len : n, side < 2 ? n : len};
      int tw = side < 2 ? len : n, th = side < 2 ? n : len;
      CopyMask(it->second.texture, {0, 0, tw, th}, dst, plain);
    }
  }
  if (W > 0 && H > 0 && !hidden(x0 + rad, y0 + rad, x1 - rad, y1 - rad)) {
    Color cc = c;
    cc.a = static_cast<std::uint8_t>(std::lround(profile(k) * c.a));
    Solid(x0 + rad, y0 + rad, x1 - rad, y1 - rad, cc);
  }
}

}  // namespace engine
