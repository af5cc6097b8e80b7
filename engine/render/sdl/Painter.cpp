#include "engine/render/sdl/Painter.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Utf8.h"
#include "engine/render/sdl/TextEngine.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kPressedScale = 0.96f;
// Text textures and mosaics not drawn for this many frames are freed.
constexpr std::uint64_t kKeepFrames = 120;

SDL_Color ToSdl(Color c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

Color Lerp(Color a, Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  auto mix = [t](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
  };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

Color WithAlpha(Color c, float factor) {
  c.a = static_cast<std::uint8_t>(std::clamp(std::lround(static_cast<float>(c.a) * factor), 0L, 255L));
  return c;
}

// Points of a rounded rectangle grown by `grow` (negative: inset), clockwise
// from the top-left corner's arc, the same count for any grow so that two
// outlines pair up index by index.
void Outline(SDL_FRect r, float radius, float grow, int perCorner, std::vector<SDL_FPoint>& out) {
  out.clear();
  float x0 = r.x - grow, y0 = r.y - grow, x1 = r.x + r.w + grow, y1 = r.y + r.h + grow;
  if (x1 < x0) x0 = x1 = (x0 + x1) * 0.5f;
  if (y1 < y0) y0 = y1 = (y0 + y1) * 0.5f;
  float rad = std::max(0.0f, radius + grow);
  rad = std::min({rad, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f});
  const struct {
    float cx, cy, a0;
  } corners[4] = {{x0 + rad, y0 + rad, kPi}, {x1 - rad, y0 + rad, 1.5f * kPi},
                  {x1 - rad, y1 - rad, 0.0f}, {x0 + rad, y1 - rad, 0.5f * kPi}};
  for (auto& c : corners) {
    for (int i = 0; i <= perCorner; ++i) {
      float a = c.a0 + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(perCorner);
      out.push_back({c.cx + rad * std::cos(a), c.cy + rad * std::sin(a)});
    }
  }
}

int CornerSegments(float radiusPx) { return std::clamp(static_cast<int>(std::ceil(radiusPx / 3.0f)), 2, 16); }

}  // namespace

Painter::Painter(SDL_Renderer* renderer) : mRenderer(renderer) {
  SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
}

Painter::~Painter() {
  for (auto& [name, pic] : mSprites)
    if (pic && pic->texture) SDL_DestroyTexture(pic->texture);
  for (auto& [key, up] : mUploads)
    if (up.picture.texture) SDL_DestroyTexture(up.picture.texture);
  for (auto& [key, line] : mLines)
    if (line.texture) SDL_DestroyTexture(line.texture);
  for (auto& [key, m] : mMosaics)
    if (m.texture) SDL_DestroyTexture(m.texture);
}

void Painter::SetViewport(float scale, float offsetX, float offsetY) {
  mBase = Xform{scale, offsetX, offsetY};
  mXform = mBase;
}

SDL_FRect Painter::ToPixels(Rect r) const {
  Vec2 a = mXform.Apply({r.x, r.y});
  return {a.x, a.y, r.w * mXform.s, r.h * mXform.s};
}

void Painter::DrawFrame(Node& root, Color barColor) {
  SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
  SDL_RenderSetClipRect(mRenderer, nullptr);
  SDL_SetRenderDrawColor(mRenderer, barColor.r, barColor.g, barColor.b, 255);
  SDL_RenderClear(mRenderer);
  mXform = mBase;
  SDL_FRect canvas = ToPixels({0, 0, kCanvasWidth, kCanvasHeight});
  SDL_SetRenderDrawColor(mRenderer, 255, 255, 255, 255);
  SDL_RenderFillRectF(mRenderer, &canvas);
  mClips.clear();
  PushClip(canvas);
  DrawTree(root);
  PopClip();
  SDL_RenderSetClipRect(mRenderer, nullptr);
}

void Painter::DrawTree(Node& root) {
  ++mFrame;
  DrawNode(root, 1.0f);
}

void Painter::PushClip(SDL_FRect r) {
  SDL_Rect c{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)), 0, 0};
  c.w = static_cast<int>(std::ceil(r.x + r.w)) - c.x;
  c.h = static_cast<int>(std::ceil(r.y + r.h)) - c.y;
  if (!mClips.empty()) {
    SDL_Rect out;
    if (!SDL_IntersectRect(&mClips.back(), &c, &out)) out = SDL_Rect{0, 0, 0, 0};
    c = out;
  }
  mClips.push_back(c);
  // An empty clip rectangle would mean "no clipping" to SDL.
  SDL_Rect use = c.w > 0 && c.h > 0 ? c : SDL_Rect{-10, -10, 1, 1};
  SDL_RenderSetClipRect(mRenderer, &use);
}

void Painter::PopClip() {
  if (!mClips.empty()) mClips.pop_back();
  if (mClips.empty()) {
    SDL_RenderSetClipRect(mRenderer, nullptr);
  } else {
    SDL_Rect c = mClips.back();
    SDL_Rect use = c.w > 0 && c.h > 0 ? c : SDL_Rect{-10, -10, 1, 1};
    SDL_RenderSetClipRect(mRenderer, &use);
  }
}

void Painter::DrawNode(Node& node, float parentOpacity) {
  if (!node.active() || node.IsDestroyed()) return;
  float opacity = parentOpacity * node.opacity();
  if (opacity <= 0.001f) return;
  Rect rect = node.CanvasRect();

  Color tint = Color::White();
  Xform saved = mXform;
  if (Button* b = node.button()) {
    tint = b->tint;
    if (!b->interactable) {
      tint = tint.Multiply(b->disabledTint);
    } else if (b->pressed()) {
      tint = tint.Multiply(b->pressedTint);
      SDL_FRect px = ToPixels(rect);
      float cx = px.x + px.w * 0.5f, cy = px.y + px.h * 0.5f;
      mXform.s *= kPressedScale;
      mXform.ox = mXform.ox * kPressedScale + cx * (1.0f - kPressedScale);
      mXform.oy = mXform.oy * kPressedScale + cy * (1.0f - kPressedScale);
    }
  } else if (Toggle* t = node.toggle()) {
    tint = t->tint;
    if (!t->interactable) tint = WithAlpha(tint, 0.6f);
  }

  // Nodes wholly outside the clip (rows scrolled away) draw nothing of
  // their own; their children are still visited, they may lie elsewhere.
  bool visible = true;
  if (!mClips.empty()) {
    SDL_FRect px = ToPixels(rect);
    const SDL_Rect& c = mClips.back();
    const float m = 48.0f * mXform.s;  // room for shadows
    visible = px.x - m < c.x + c.w && px.x + px.w + m > c.x && px.y - m < c.y + c.h && px.y + px.h + m > c.y;
  }
  PanelStyle* panel = visible ? node.panel() : nullptr;
  if (panel) DrawPanel(rect, *panel, tint, opacity, false);
  if (FillBar* bar = node.fillBar(); bar && visible) DrawFillBar(rect, *bar, node.panel(), tint, opacity);
  if (Image* img = node.image(); img && visible) DrawPicture(rect, *img, img->tint.Multiply(tint).WithOpacity(opacity));
  if (Text* text = node.text(); text && visible && !text->value.empty()) DrawText(node, *text, rect, opacity);
  if (TextInput* in = node.textInput(); in && visible && in->focused() && node.text())
    DrawCaret(node, *node.text(), *in, rect, opacity);
  if (panel && panel->borderWidth > 0 && panel->borderColor.a > 0) DrawPanel(rect, *panel, tint, opacity, true);

  ScrollList* scroll = node.scrollList();
  bool clip = scroll && scroll->clip;
  if (clip) PushClip(ToPixels(rect));
  Toggle* toggle = node.toggle();
  for (auto& child : node.children()) {
    if (toggle) {
      const std::string& n = child->name();
      if ((n == "Checkmark" || n == "On") && !toggle->isOn()) continue;
      if (n == "Off" && toggle->isOn()) continue;
    }
    DrawNode(*child, opacity);
  }
  if (clip) PopClip();
  mXform = saved;
}

// --- shapes ---

void Painter::FillRect(Rect r, Color c) {
  SDL_FRect px = ToPixels(r);
  SDL_SetRenderDrawColor(mRenderer, c.r, c.g, c.b, c.a);
  SDL_RenderFillRectF(mRenderer, &px);
}

void Painter::FillRounded(SDL_FRect r, float radius, Color top, Color bottom, float feather) {
  if (r.w <= 0 || r.h <= 0) return;
  if (radius <= 0.5f && feather <= 0) {
    // A plain rectangle: two triangles carry the gradient.
    SDL_Vertex v[4] = {{{r.x, r.y}, ToSdl(top), {0, 0}},
                       {{r.x + r.w, r.y}, ToSdl(top), {0, 0}},
                       {{r.x + r.w, r.y + r.h}, ToSdl(bottom), {0, 0}},
                       {{r.x, r.y + r.h}, ToSdl(bottom), {0, 0}}};
    int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(mRenderer, nullptr, v, 4, idx, 6);
    return;
  }
  int per = CornerSegments(radius);
  std::vector<SDL_FPoint> inner, outer;
  Outline(r, radius, -feather * 0.5f, per, inner);
  auto colourAt = [&](float y) { return ToSdl(Lerp(top, bottom, (y - r.y) / r.h)); };
  mVerts.clear();
  mIndices.clear();
  mVerts.push_back({{r.x + r.w * 0.5f, r.y + r.h * 0.5f}, colourAt(r.y + r.h * 0.5f), {0, 0}});
  int n = static_cast<int>(inner.size());
  for (auto& p : inner) mVerts.push_back({p, colourAt(p.y), {0, 0}});
  for (int i = 0; i < n; ++i) {
    mIndices.push_back(0);
    mIndices.push_back(1 + i);
    mIndices.push_back(1 + (i + 1) % n);
  }
  if (feather > 0) {
    Outline(r, radius, feather * 0.5f, per, outer);
    for (auto& p : outer) {
      SDL_Color c = colourAt(p.y);
      c.a = 0;
      mVerts.push_back({p, c, {0, 0}});
    }
    for (int i = 0; i < n; ++i) {
      int a = 1 + i, b = 1 + (i + 1) % n, c = 1 + n + i, d = 1 + n + (i + 1) % n;
      mIndices.insert(mIndices.end(), {a, c, d, a, d, b});
    }
  }
  SDL_RenderGeometry(mRenderer, nullptr, mVerts.data(), static_cast<int>(mVerts.size()), mIndices.data(),
                     static_cast<int>(mIndices.size()));
}

void Painter::Ring(SDL_FRect r, float radius, float innerGrow, float outerGrow, Color inner, Color outer) {
  int per = CornerSegments(radius + std::max(0.0f, outerGrow));
  std::vector<SDL_FPoint> a, b;
  Outline(r, radius, innerGrow, per, a);
  Outline(r, radius, outerGrow, per, b);
  mVerts.clear();
  mIndices.clear();
  int n = static_cast<int>(a.size());
  for (auto& p : a) mVerts.push_back({p, ToSdl(inner), {0, 0}});
  for (auto& p : b) mVerts.push_back({p, ToSdl(outer), {0, 0}});
  for (int i = 0; i < n; ++i) {
    int i0 = i, i1 = (i + 1) % n, o0 = n + i, o1 = n + (i + 1) % n;
    mIndices.insert(mIndices.end(), {i0, o0, o1, i0, o1, i1});
  }
  SDL_RenderGeometry(mRenderer, nullptr, mVerts.data(), static_cast<int>(mVerts.size()), mIndices.data(),
                     static_cast<int>(mIndices.size()));
}

void Painter::Shadow(SDL_FRect r, float radius, float blur, Color c) {
  if (blur <= 0.5f) {
    FillRounded(r, radius, c, c, 1.0f);
    return;
  }
  // A soft edge in three bands that falls off like a blur.
  float h = blur * 0.5f;
  FillRounded(SDL_FRect{r.x + h, r.y + h, r.w - 2 * h, r.h - 2 * h}, std::max(0.0f, radius - h), c, c, 0.0f);
  Ring(r, radius, -h, 0.0f, c, WithAlpha(c, 0.5f));
  Ring(r, radius, 0.0f, h, WithAlpha(c, 0.5f), WithAlpha(c, 0.12f));
  Ring(r, radius, h, blur, WithAlpha(c, 0.12f), WithAlpha(c, 0.0f));
}

void Painter::DrawPanel(Rect rect, const PanelStyle& style, Color tint, float opacity, bool border) {
  SDL_FRect r = ToPixels(rect);
  float radius = style.cornerRadius * mXform.s;
  if (border) {
    float bw = style.borderWidth * mXform.s;
    Color bc = style.borderColor.Multiply(tint).WithOpacity(opacity);
    Ring(r, radius, -bw, -0.5f, bc, bc);
    Ring(r, radius, -0.5f, 0.5f, bc, WithAlpha(bc, 0.0f));
    return;
  }
  if (style.HasShadow()) {
    Color sc = style.shadowColor.WithOpacity(opacity);
    SDL_FRect s{r.x + style.shadowOffset.x * mXform.s, r.y + style.shadowOffset.y * mXform.s, r.w, r.h};
    Shadow(s, radius, style.shadowBlur * mXform.s, sc);
  }
  Color top = style.HasGradient() ? *style.gradientTop : style.fill;
  Color bottom = style.HasGradient() ? *style.gradientBottom : style.fill;
  top = top.Multiply(tint).WithOpacity(opacity);
  bottom = bottom.Multiply(tint).WithOpacity(opacity);
  if (top.a == 0 && bottom.a == 0) return;
  FillRounded(r, radius, top, bottom, radius > 0.5f ? 1.0f : 0.0f);
}

void Painter::DrawFillBar(Rect rect, const FillBar& bar, const PanelStyle* panel, Color tint, float opacity) {
  SDL_FRect r = ToPixels(rect);
  float radius = panel ? panel->cornerRadius * mXform.s : 0.0f;
  Color back = bar.backColor.Multiply(tint).WithOpacity(opacity);
  if (back.a > 0) FillRounded(r, radius, back, back, radius > 0.5f ? 1.0f : 0.0f);
  float a = bar.amount();
  if (a <= 0.0f) return;
  SDL_FRect part = r;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  switch (bar.direction) {
    case FillDirection::LeftToRight: part.w = r.w * a; u1 = a; break;
    case FillDirection::RightToLeft: part.x = r.x + r.w * (1 - a); part.w = r.w * a; u0 = 1 - a; break;
    case FillDirection::TopToBottom: part.h = r.h * a; v1 = a; break;
    case FillDirection::BottomToTop: part.y = r.y + r.h * (1 - a); part.h = r.h * a; v0 = 1 - a; break;
  }
  Color fill = bar.fillColor.Multiply(tint).WithOpacity(opacity);
  if (!bar.sprite.empty()) {
    if (const GpuPicture* pic = Sprite(bar.sprite)) {
      DrawTexturedQuad(pic->texture, part, u0, v0, u1, v1, Color::White().Multiply(tint).WithOpacity(opacity));
      return;
    }
  }
  // The whole rounded shape cut to the filled part, so the ends stay round.
  PushClip(part);
  FillRounded(r, radius, fill, fill, radius > 0.5f ? 1.0f : 0.0f);
  PopClip();
}

// --- text ---

const Painter::CachedLine* Painter::Line(const std::string& line, int pixelSize, bool bold) {
  auto key = std::make_tuple(line, pixelSize, bold);
  auto it = mLines.find(key);
  if (it != mLines.end()) {
    it->second.lastUsed = mFrame;
    return it->second.texture ? &it->second : nullptr;
  }
  CachedLine cached;
  cached.lastUsed = mFrame;
  if (TTF_Font* font = TextEngine::Instance().Font(static_cast<float>(pixelSize), bold)) {
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255})) {
      cached.texture = SDL_CreateTextureFromSurface(mRenderer, s);
      cached.w = s->w;
      cached.h = s->h;
      SDL_FreeSurface(s);
      if (cached.texture) {
        SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(cached.texture, SDL_ScaleModeLinear);
      }
    }
  }
  auto& slot = mLines[key] = cached;
  return slot.texture ? &slot : nullptr;
}

void Painter::DrawText(Node&, const Text& text, Rect rect, float opacity) {
  float wrap = text.EffectiveWrapWidth();
  TextLayout layout = TextEngine::Instance().Layout(text.value, text.fontSize, text.bold, wrap, text.lineSpacing);
  SDL_FRect r = ToPixels(rect);
  float s = mXform.s;
  int pixelSize = std::max(1, static_cast<int>(std::lround(text.fontSize * s)));
  float lineH = layout.lineHeight * s;
  float blockH = lineH * static_cast<float>(layout.lines.size());
  float y = r.y;
  if (text.valign == TextVAlign::Middle) y = r.y + (r.h - blockH) * 0.5f;
  else if (text.valign == TextVAlign::Bottom) y = r.y + r.h - blockH;
  Color c = text.color.WithOpacity(opacity);
  for (const std::string& line : layout.lines) {
    if (!line.empty()) {
      if (const CachedLine* l = Line(line, pixelSize, text.bold)) {
        // The texture is at the rounded pixel size; scale it to the exact one.
        float k = text.fontSize * s / static_cast<float>(pixelSize);
        float w = static_cast<float>(l->w) * k, h = static_cast<float>(l->h) * k;
        float x = r.x;
        if (text.align == TextAlign::Center) x = r.x + (r.w - w) * 0.5f;
        else if (text.align == TextAlign::Right) x = r.x + r.w - w;
        SDL_FRect dst{x, y + (lineH - h) * 0.5f, w, h};
        SDL_SetTextureColorMod(l->texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(l->texture, c.a);
        SDL_RenderCopyF(mRenderer, l->texture, nullptr, &dst);
      }
    }
    y += lineH;
  }
}

void Painter::DrawCaret(Node&, const Text& text, const TextInput& input, Rect rect, float opacity) {
  // Blinks twice a second on the engine's clock.
  double t = Clock::Instance().RealTimeSinceStartup();
  if (std::fmod(t, 1.0) >= 0.5) return;
  auto& te = TextEngine::Instance();
  std::string shown = input.text();
  auto cps = utf8::Decode(shown);
  std::size_t caret = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, input.caret())), cps.size());
  std::string before = utf8::Encode(std::vector<char32_t>(cps.begin(), cps.begin() + static_cast<long>(caret)));
  float full = te.LineWidth(shown, text.fontSize, text.bold);
  float prefix = te.LineWidth(before, text.fontSize, text.bold);
  float x = rect.x;
  if (text.align == TextAlign::Center) x = rect.x + (rect.w - full) * 0.5f;
  else if (text.align == TextAlign::Right) x = rect.x + rect.w - full;
  x += prefix;
  float h = text.fontSize * 1.2f;
  float y = rect.y + (rect.h - h) * 0.5f;
  if (text.valign == TextVAlign::Top) y = rect.y;
  else if (text.valign == TextVAlign::Bottom) y = rect.y + rect.h - h;
  FillRect({x, y, std::max(2.0f, text.fontSize * 0.08f), h}, input.textColor.WithOpacity(opacity));
}

void Painter::EndFrame() {
  for (auto it = mLines.begin(); it != mLines.end();) {
    if (mFrame - it->second.lastUsed > kKeepFrames) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = mLines.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = mUploads.begin(); it != mUploads.end();) {
    if (it->second.source.expired()) {
      if (it->second.picture.texture) SDL_DestroyTexture(it->second.picture.texture);
      it = mUploads.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = mMosaics.begin(); it != mMosaics.end();) {
    if (it->second.source.expired()) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = mMosaics.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
