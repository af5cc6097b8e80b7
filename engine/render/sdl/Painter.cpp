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

constexpr float kPressedScale = 0.96f;
// Text textures and mosaics not drawn for this many frames are freed.
constexpr std::uint64_t kKeepFrames = 120;

Color WithAlpha(Color c, float factor) {
  c.a = static_cast<std::uint8_t>(std::clamp(std::lround(static_cast<float>(c.a) * factor), 0L, 255L));
  return c;
}

// The pixel size text is rendered at for an exact size: whole pixels up to
// 24, then steps of about 5 %.
int LadderSize(float exact) {
  int q = std::max(1, static_cast<int>(std::lround(exact)));
  if (q <= 24) return q;
  int step = std::max(2, q / 20);
  return std::max(1, static_cast<int>(std::lround(exact / static_cast<float>(step))) * step);
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer) : mRenderer(renderer) {
  SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(mRenderer, &info) == 0) mUseGeometry = (info.flags & SDL_RENDERER_SOFTWARE) == 0;
}

Painter::~Painter() {
  for (auto& [name, sprite] : mSprites)
    if (sprite.picture && sprite.picture->texture) SDL_DestroyTexture(sprite.picture->texture);
  for (auto& [key, up] : mUploads)
    if (up.picture.texture) SDL_DestroyTexture(up.picture.texture);
  for (auto& [key, line] : mLines)
    if (line.texture) SDL_DestroyTexture(line.texture);
  for (auto& [key, m] : mMosaics)
    if (m.texture) SDL_DestroyTexture(m.texture);
  for (auto& [key, m] : mMasks)
    if (m.texture) SDL_DestroyTexture(m.texture);
  for (auto& [key, m] : mRims)
    if (m.texture) SDL_DestroyTexture(m.texture);
  for (auto& [key, m] : mScaled)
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

void Painter::DrawFrame(Node& root, std::optional<Color> barColor) {
  SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
  SDL_RenderSetClipRect(mRenderer, nullptr);
  if (barColor) {
    SDL_SetRenderDrawColor(mRenderer, barColor->r, barColor->g, barColor->b, 255);
    SDL_RenderClear(mRenderer);
  }
  mXform = mBase;
  SDL_FRect canvas = ToPixels({0, 0, kCanvasWidth, kCanvasHeight});
  SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(mRenderer, 255, 255, 255, 255);
  SDL_RenderFillRectF(mRenderer, &canvas);
  SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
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
  SDL_SetRenderDrawBlendMode(mRenderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(mRenderer, c.r, c.g, c.b, c.a);
  SDL_RenderFillRectF(mRenderer, &px);
  SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
}

void Painter::DrawPanel(Rect rect, const PanelStyle& style, Color tint, float opacity, bool border) {
  SDL_FRect r = ToPixels(rect);
  float radius = style.cornerRadius * mXform.s;
  if (border) {
    Color bc = style.borderColor.Multiply(tint).WithOpacity(opacity);
    BorderRing(r, radius, style.borderWidth * mXform.s, bc);
    return;
  }
  Color top = style.HasGradient() ? *style.gradientTop : style.fill;
  Color bottom = style.HasGradient() ? *style.gradientBottom : style.fill;
  top = top.Multiply(tint).WithOpacity(opacity);
  bottom = bottom.Multiply(tint).WithOpacity(opacity);
  if (style.HasShadow()) {
    Color sc = style.shadowColor.WithOpacity(opacity);
    SDL_FRect s{r.x + style.shadowOffset.x * mXform.s, r.y + style.shadowOffset.y * mXform.s, r.w, r.h};
    // Under an opaque panel only the rim of the shadow can be seen.
    bool covered = top.a == 255 && bottom.a == 255;
    Shadow(s, radius, style.shadowBlur * mXform.s, sc, covered ? &r : nullptr);
  }
  if (top.a == 0 && bottom.a == 0) return;
  FillRounded(r, radius, top, bottom);
}

void Painter::DrawFillBar(Rect rect, const FillBar& bar, const PanelStyle* panel, Color tint, float opacity) {
  SDL_FRect r = ToPixels(rect);
  float radius = panel ? panel->cornerRadius * mXform.s : 0.0f;
  Color back = bar.backColor.Multiply(tint).WithOpacity(opacity);
  if (back.a > 0) FillRounded(r, radius, back, back);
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
  FillRounded(r, radius, fill, fill);
  PopClip();
}

// --- text ---

const Painter::CachedLine* Painter::Line(const std::string& line, int pixelSize, bool bold, Color color) {
  // The colour is rendered in (not modulated): SDL's software blitter is
  // much faster on plain per-pixel alpha.
  const std::uint32_t rgb = (static_cast<std::uint32_t>(color.r) << 16) | (color.g << 8) | color.b;
  auto key = std::make_tuple(line, pixelSize, bold, rgb);
  auto it = mLines.find(key);
  if (it != mLines.end()) {
    it->second.lastUsed = mFrame;
    return it->second.texture ? &it->second : nullptr;
  }
  CachedLine cached;
  cached.lastUsed = mFrame;
  if (TTF_Font* font = TextEngine::Instance().Font(static_cast<float>(pixelSize), bold)) {
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{color.r, color.g, color.b, 255})) {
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
  // Lines are rendered at a pixel size from a coarse ladder and scaled to
  // the exact size, so that a label growing in a scale animation does not
  // open a font and render its lines anew at every frame.
  int pixelSize = LadderSize(text.fontSize * s);
  float lineH = layout.lineHeight * s;
  float blockH = lineH * static_cast<float>(layout.lines.size());
  float y = r.y;
  if (text.valign == TextVAlign::Middle) y = r.y + (r.h - blockH) * 0.5f;
  else if (text.valign == TextVAlign::Bottom) y = r.y + r.h - blockH;
  Color c = text.color.WithOpacity(opacity);
  for (const std::string& line : layout.lines) {
    if (!line.empty()) {
      if (const CachedLine* l = Line(line, pixelSize, text.bold, c)) {
        // The texture is at the rounded pixel size; scale it to the exact one.
        float k = text.fontSize * s / static_cast<float>(pixelSize);
        float w = static_cast<float>(l->w) * k, h = static_cast<float>(l->h) * k;
        float x = r.x;
        if (text.align == TextAlign::Center) x = r.x + (r.w - w) * 0.5f;
        else if (text.align == TextAlign::Right) x = r.x + r.w - w;
        SDL_FRect dst{x, y + (lineH - h) * 0.5f, w, h};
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
  EvictSprites();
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
  for (auto* cache : {&mMasks}) {
    for (auto it = cache->begin(); it != cache->end();) {
      if (mFrame - it->second.lastUsed > kKeepFrames) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = cache->erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto it = mScaled.begin(); it != mScaled.end();) {
    if (mFrame - it->second.lastUsed > kKeepFrames || it->second.source.expired()) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = mScaled.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = mRims.begin(); it != mRims.end();) {
    if (mFrame - it->second.lastUsed > kKeepFrames) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = mRims.erase(it);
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
