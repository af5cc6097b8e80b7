#include "engine/render/sdl/Painter.h"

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
// Opacities at or below kInvisible are not drawn; below kOpaque a node with
// several drawn parts is drawn as one group.
constexpr float kInvisible = 0.001f;
constexpr float kOpaque = 0.999f;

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

namespace {

// Frees the entries of a texture cache that `stale` picks; `texture` gives an
// entry's texture.
template <typename Map, typename Stale, typename Tex>
void Evict(Map& cache, Stale stale, Tex texture) {
  for (auto it = cache.begin(); it != cache.end();) {
    if (stale(it->second)) {
      if (SDL_Texture* t = texture(it->second)) SDL_DestroyTexture(t);
      it = cache.erase(it);
    } else {
      ++it;
    }
  }
}

// Past `budget` bytes, frees the least recently drawn entries of a texture
// cache that the frame `frame` did not draw.
template <typename Map>
void KeepWithin(Map& cache, std::size_t budget, std::uint64_t frame) {
  std::size_t total = 0;
  std::vector<typename Map::iterator> idle;
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    total += it->second.bytes;
    if (it->second.lastUsed < frame) idle.push_back(it);
  }
  if (total <= budget) return;
  std::sort(idle.begin(), idle.end(), [](auto a, auto b) { return a->second.lastUsed < b->second.lastUsed; });
  for (auto it : idle) {
    if (total <= budget) break;
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    total -= it->second.bytes;
    cache.erase(it);
  }
}

auto Own = [](const auto& entry) { return entry.texture; };
auto Always = [](const auto&) { return true; };

}  // namespace

Painter::~Painter() {
  for (auto& [name, sprite] : mSprites)
    if (sprite.picture && sprite.picture->texture) SDL_DestroyTexture(sprite.picture->texture);
  Evict(mUploads, Always, [](const Upload& u) { return u.picture.texture; });
  Evict(mLines, Always, Own);
  Evict(mMosaics, Always, Own);
  Evict(mMasks, Always, Own);
  Evict(mCorners, Always, Own);
  Evict(mRims, Always, Own);
  Evict(mScaled, Always, Own);
  Evict(mCircles, Always, Own);
  for (Layer& l : mLayers) {
    if (l.target) SDL_DestroyTexture(l.target);
  }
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
  // Nothing drawn before the last node that hides the whole canvas can be
  // seen (a scene's opaque sky picture over the white canvas and the
  // scene's own gradient): only what comes after it is drawn.
  mBeforeCover = FindCover(root) != nullptr;
  SDL_FRect canvas = ToPixels({0, 0, kCanvasWidth, kCanvasHeight});
  if (!mCover) {
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(mRenderer, 255, 255, 255, 255);
    SDL_RenderFillRectF(mRenderer, &canvas);
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
  }
  mClips.clear();
  PushClip(canvas);
  DrawTree(root);
  mBeforeCover = false;
  mCover = nullptr;
  PopClip();
  SDL_RenderSetClipRect(mRenderer, nullptr);
}

void Painter::DrawTree(Node& root) {
  ++mFrame;
  mDrewResizing = false;
  // The root's parent placement: what makes root.PlacementUnder() the
  // root's own placement.
  DrawNode(root, 1.0f, ParentPlacementOf(root));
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
  ApplyClip();
}

void Painter::PopClip() {
  if (!mClips.empty()) mClips.pop_back();
  ApplyClip();
}

void Painter::ApplyClip() {
  if (mClips.empty()) {
    SDL_RenderSetClipRect(mRenderer, nullptr);
    return;
  }
  // An empty clip rectangle would mean "no clipping" to SDL.
  const SDL_Rect& c = mClips.back();
  SDL_Rect use = c.w > 0 && c.h > 0 ? c : SDL_Rect{-10, -10, 1, 1};
  SDL_RenderSetClipRect(mRenderer, &use);
}

CanvasPlacement Painter::ParentPlacementOf(const Node& node) {
  if (const Node* parent = node.parent()) return parent->Placement();
  // A root: its centre is the canvas centre, whatever its position says.
  return {{kCanvasWidth * 0.5f - node.position().x, kCanvasHeight * 0.5f + node.position().y}, 1.0f};
}

bool Painter::Shows(const Node& parent, const Node& child) {
  if (!child.active() || child.IsDestroyed() || child.opacity() <= kInvisible) return false;
  if (const Toggle* toggle = parent.toggle()) {
    const std::string& n = child.name();
    if ((n == "Checkmark" || n == "On") && !toggle->isOn()) return false;
    if (n == "Off" && toggle->isOn()) return false;
  }
  return true;
}

namespace {

bool DrawsItself(const Node& n) {
  return n.panel() || n.image() || n.fillBar() || (n.text() && !n.text()->value.empty()) || n.textInput();
}

// Whether more than one node of the subtree under `node` draws something;
// `found` counts them, stopping at two.
void CountDrawing(const Node& node, int& found) {
  if (DrawsItself(node)) ++found;
  for (auto& child : node.children()) {
    if (found > 1) return;
    if (Painter::Shows(node, *child)) CountDrawing(*child, found);
  }
}

}  // namespace

void Painter::DrawNode(Node& node, float parentOpacity, const CanvasPlacement& parent) {
  if (!node.active() || node.IsDestroyed()) return;
  float opacity = parentOpacity * node.opacity();
  if (opacity <= kInvisible) return;
  const CanvasPlacement place = node.PlacementUnder(parent);
  // A translucent node whose subtree draws several things is drawn as one
  // picture at its opacity, so that its parts do not show through each
  // other while it fades.
  if (node.opacity() < kOpaque) {
    int drawing = 0;
    CountDrawing(node, drawing);
    if (drawing > 1) {
      DrawGroup(node, opacity, place);
      return;
    }
  }
  DrawContent(node, opacity, place);
}

void Painter::DrawContent(Node& node, float opacity, const CanvasPlacement& place) {
  Rect rect = place.RectOf(node.size());
  if (mBeforeCover && &node == mCover) mBeforeCover = false;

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
  bool visible = !mBeforeCover;
  if (visible && !mClips.empty()) {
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
  for (auto& child : node.children())
    if (Shows(node, *child)) DrawNode(*child, opacity, place);
  if (clip) PopClip();
  mXform = saved;
}

// --- hidden parts ---

bool Painter::HidesCanvas(const Node& node, const CanvasPlacement& place, const SDL_FRect& canvas) const {
  // Buttons and toggles change their tint and size as they are used.
  if (node.button() || node.toggle()) return false;
  const SDL_FRect r = ToPixels(place.RectOf(node.size()));
  constexpr float e = 0.01f;
  if (r.x > canvas.x + e || r.y > canvas.y + e || r.x + r.w < canvas.x + canvas.w - e ||
      r.y + r.h < canvas.y + canvas.h - e)
    return false;
  if (const Image* img = node.image()) {
    const bool plain = img->material.empty() || img->material == materials::kTwoPhoto;
    if (plain && !img->preserveAspect && img->tint.a == 255) {
      const GpuPicture* pic = MadePicture(*img);
      if (pic && pic->opaque) return true;
    }
  }
  if (const PanelStyle* p = node.panel()) {
    const Color top = p->HasGradient() ? *p->gradientTop : p->fill;
    const Color bottom = p->HasGradient() ? *p->gradientBottom : p->fill;
    if (top.a == 255 && bottom.a == 255 && std::lround(p->cornerRadius * mXform.s) == 0) return true;
  }
  return false;
}

const Node* Painter::FindCover(Node& root) {
  mXform = mBase;
  mCover = nullptr;
  if (root.active() && !root.IsDestroyed())
    FindCover(root, root.PlacementUnder(ParentPlacementOf(root)), false, ToPixels({0, 0, kCanvasWidth, kCanvasHeight}));
  return mCover;
}

void Painter::FindCover(Node& node, const CanvasPlacement& place, bool clipped, const SDL_FRect& canvas) {
  if (node.opacity() < kOpaque) return;  // a translucent subtree hides nothing
  if (!clipped && HidesCanvas(node, place, canvas)) mCover = &node;
  clipped = clipped || (node.scrollList() && node.scrollList()->clip);
  for (auto& child : node.children())
    if (Shows(node, *child)) FindCover(*child, child->PlacementUnder(place), clipped, canvas);
}

// --- group opacity ---

void Painter::GroupExtent(const Node& node, const CanvasPlacement& place, SDL_FRect& box, bool& any) const {
  SDL_FRect r = ToPixels(place.RectOf(node.size()));
  if (DrawsItself(node)) {
    float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    if (const PanelStyle* p = node.panel(); p && p->HasShadow()) {
      // The shadow's reach: its offset and the tail of its blur.
      const float reach = (1.5f * p->shadowBlur + 2.0f) * mXform.s;
      x0 = std::min(x0, r.x + p->shadowOffset.x * mXform.s - reach);
      x1 = std::max(x1, r.x + r.w + p->shadowOffset.x * mXform.s + reach);
      y0 = std::min(y0, r.y + p->shadowOffset.y * mXform.s - reach);
      y1 = std::max(y1, r.y + r.h + p->shadowOffset.y * mXform.s + reach);
    }
    if (const Text* t = node.text(); t && !t->value.empty()) {
      // Lines may run past the rectangle (unwrapped labels): the whole
      // width, and a line more above and below.
      x0 = -1e6f, x1 = 1e6f;
      y0 -= t->fontSize * mXform.s;
      y1 += t->fontSize * mXform.s;
    }
    if (!any) {
      box = {x0, y0, x1 - x0, y1 - y0};
      any = true;
    } else {
      float bx1 = std::max(box.x + box.w, x1), by1 = std::max(box.y + box.h, y1);
      box.x = std::min(box.x, x0);
      box.y = std::min(box.y, y0);
      box.w = bx1 - box.x;
      box.h = by1 - box.y;
    }
  }
  for (auto& child : node.children())
    if (Shows(node, *child)) GroupExtent(*child, child->PlacementUnder(place), box, any);
}

Painter::Layer* Painter::AcquireLayer(int w, int h) {
  if (mLayerDepth >= mLayers.size()) mLayers.resize(mLayerDepth + 1);
  Layer& layer = mLayers[mLayerDepth];
  // SDL's GL renderers keep a framebuffer for each size of target texture
  // they were ever given, and a texture freed while a framebuffer holds it
  // stays in video memory until another of that size takes its place: a
  // group growing in a scale animation, made at its own size, would leave
  // a layer behind at every frame. Layers are made at the size of the
  // renderer's output (a group never draws outside it), so that one
  // framebuffer holds them all.
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(mRenderer, &ow, &oh) == 0) {
    w = std::max(w, ow);
    h = std::max(h, oh);
  }
  if (!layer.target || layer.w < w || layer.h < h) {
    if (layer.target) SDL_DestroyTexture(layer.target);
    layer = Layer{};
    layer.w = std::max(w, 1);
    layer.h = std::max(h, 1);
    layer.target = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, layer.w, layer.h);
    if (!layer.target) return nullptr;
    mLayerSizes.emplace(layer.w, layer.h);
    // The layer holds colours multiplied by their alpha (drawing over a
    // clear picture leaves them so); where the renderer can blend such a
    // picture it is drawn as it is, elsewhere (SDL's software renderer) it
    // is read back and divided out.
    const SDL_BlendMode premultiplied =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    layer.premultiplied = SDL_SetTextureBlendMode(layer.target, premultiplied) == 0;
    if (!layer.premultiplied) SDL_SetTextureBlendMode(layer.target, SDL_BLENDMODE_BLEND);
  }
  layer.lastUsed = mFrame;
  return &layer;
}

void Painter::DrawGroup(Node& node, float opacity, const CanvasPlacement& place) {
  SDL_FRect box{};
  bool any = false;
  GroupExtent(node, place, box, any);
  if (!any || mClips.empty()) return;
  // Only the part inside the clip can show.
  const SDL_Rect& clip = mClips.back();
  SDL_Rect area{std::max(clip.x, static_cast<int>(std::floor(box.x))), std::max(clip.y, static_cast<int>(std::floor(box.y))),
                0, 0};
  area.w = std::min(clip.x + clip.w, static_cast<int>(std::ceil(box.x + box.w))) - area.x;
  area.h = std::min(clip.y + clip.h, static_cast<int>(std::ceil(box.y + box.h))) - area.y;
  if (area.w <= 0 || area.h <= 0) return;
  Layer* layer = AcquireLayer(area.w, area.h);
  SDL_Texture* previous = SDL_GetRenderTarget(mRenderer);
  if (!layer || SDL_SetRenderTarget(mRenderer, layer->target) != 0) {
    // No off-screen picture: the parts are drawn one by one.
    SDL_SetRenderTarget(mRenderer, previous);
    ApplyClip();
    DrawContent(node, opacity, place);
    return;
  }
  ++mLayerDepth;
  // Draw the subtree fully opaque into the layer's top-left corner.
  std::vector<SDL_Rect> clips;
  clips.swap(mClips);
  const Xform saved = mXform;
  mXform.ox -= static_cast<float>(area.x);
  mXform.oy -= static_cast<float>(area.y);
  PushClip(SDL_FRect{0, 0, static_cast<float>(area.w), static_cast<float>(area.h)});
  SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 0);
  SDL_Rect all{0, 0, area.w, area.h};
  SDL_RenderFillRect(mRenderer, &all);
  SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
  DrawContent(node, 1.0f, place);
  SDL_Texture* show = layer->target;
  if (!layer->premultiplied) {
    // Divided out in place, a band of rows at a time: the layer is then
    // drawn with straight alpha, and no second picture of its size is held.
    constexpr int kBandRows = 32;
    mBand.resize(static_cast<std::size_t>(area.w) * kBandRows);
    for (int y0 = 0; y0 < area.h; y0 += kBandRows) {
      const SDL_Rect band{0, y0, area.w, std::min(kBandRows, area.h - y0)};
      if (SDL_RenderReadPixels(mRenderer, &band, SDL_PIXELFORMAT_ARGB8888, mBand.data(), area.w * 4) != 0) break;
      for (std::uint32_t* p = mBand.data(); p < mBand.data() + static_cast<std::size_t>(band.w) * band.h; ++p) {
        const std::uint32_t v = *p, a = v >> 24;
        if (a == 0 || a == 255) continue;
        auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
        *p = (a << 24) | (un((v >> 16) & 255) << 16) | (un((v >> 8) & 255) << 8) | un(v & 255);
      }
      SDL_UpdateTexture(show, &band, mBand.data(), area.w * 4);
    }
  }
  mXform = saved;
  mClips.swap(clips);
  --mLayerDepth;
  SDL_SetRenderTarget(mRenderer, previous);
  ApplyClip();
  const auto g = static_cast<std::uint8_t>(std::clamp(std::lround(opacity * 255.0f), 0L, 255L));
  // Premultiplied colours fade with their alpha; straight ones by alpha.
  if (layer->premultiplied) SDL_SetTextureColorMod(show, g, g, g);
  SDL_SetTextureAlphaMod(show, g);
  SDL_RenderCopy(mRenderer, show, &all, &area);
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
      DrawTexturedQuad(TextureOf(*pic), part, u0, v0, u1, v1, Color::White().Multiply(tint).WithOpacity(opacity));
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
  // A new face (the fallback arriving) draws some lines otherwise.
  if (const int faces = TextEngine::Instance().FacesRevision(); faces != mLineFaces) {
    Evict(mLines, Always, Own);
    mLineFaces = faces;
  }
  auto key = std::make_tuple(line, pixelSize, bold, rgb);
  auto it = mLines.find(key);
  if (it != mLines.end()) {
    it->second.lastUsed = mFrame;
    return it->second.texture ? &it->second : nullptr;
  }
  CachedLine cached;
  cached.lastUsed = mFrame;
  if (SDL_Surface* s = TextEngine::Instance().RenderLine(line, pixelSize, bold, color)) {
    cached.texture = SDL_CreateTextureFromSurface(mRenderer, s);
    cached.w = s->w;
    cached.h = s->h;
    SDL_FreeSurface(s);
    if (cached.texture) {
      SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(cached.texture, SDL_ScaleModeLinear);
    }
  }
  auto& slot = mLines[key] = cached;
  return slot.texture ? &slot : nullptr;
}

void Painter::DrawText(Node&, const Text& text, Rect rect, float opacity) {
  // A fitted text may be drawn smaller than its font size, or cut.
  TextLayout layout = TextEngine::Instance().Fit(text);
  SDL_FRect r = ToPixels(rect);
  float s = mXform.s;
  // Lines are rendered at a pixel size from a coarse ladder and scaled to
  // the exact size, so that a label growing in a scale animation does not
  // render its lines anew at every frame.
  int pixelSize = LadderSize(layout.fontSize * s);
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
        float k = layout.fontSize * s / static_cast<float>(pixelSize);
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
  auto& te = TextEngine::Instance();
  // The text as shown, with an input method's composition at the caret.
  std::string shown = input.shownText();
  auto cps = utf8::Decode(shown);
  auto widthTo = [&](int codePoints) {
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, codePoints)), cps.size());
    return te.LineWidth(utf8::Encode(std::vector<char32_t>(cps.begin(), cps.begin() + static_cast<long>(n))),
                        text.fontSize, text.bold);
  };
  float full = te.LineWidth(shown, text.fontSize, text.bold);
  float x = rect.x;
  if (text.align == TextAlign::Center) x = rect.x + (rect.w - full) * 0.5f;
  else if (text.align == TextAlign::Right) x = rect.x + rect.w - full;
  float h = text.fontSize * 1.2f;
  float y = rect.y + (rect.h - h) * 0.5f;
  if (text.valign == TextVAlign::Top) y = rect.y;
  else if (text.valign == TextVAlign::Bottom) y = rect.y + rect.h - h;
  const float stroke = std::max(2.0f, text.fontSize * 0.08f);
  const Color ink = input.textColor.WithOpacity(opacity);
  // The composition is underlined, as input methods show text not yet typed.
  if (input.composing()) {
    const int start = input.compositionStart();
    const float from = widthTo(start);
    const float to = widthTo(start + static_cast<int>(utf8::Length(input.composition())));
    FillRect({x + from, y + h - stroke, to - from, stroke * 0.75f}, ink);
  }
  // Blinks twice a second on the engine's clock.
  double t = Clock::Instance().RealTimeSinceStartup();
  if (std::fmod(t, 1.0) >= 0.5) return;
  FillRect({x + widthTo(input.shownCaret()), y, stroke, h}, ink);
}

void Painter::EndFrame() {
  // Sprites the frame drew stay, whatever the budget says.
  EvictSprites([this](const SpriteEntry& sprite) { return sprite.lastUsed < mFrame; }, 0);
  auto unused = [this](const auto& entry) { return mFrame - entry.lastUsed > kKeepFrames; };
  Evict(mLines, unused, Own);
  // A run-time picture nobody but its upload holds any more was let go by
  // the game: its texture and smooth copies go, and the picture with them.
  Evict(mUploads, [this](const Upload& u) {
    if (u.picture.pixels.use_count() > 1) return false;
    DropScaled(u.picture.id);
    return true;
  }, [](const Upload& u) { return u.picture.texture; });
  Evict(mMasks, unused, Own);
  Evict(mCorners, unused, Own);
  Evict(mRims, unused, Own);
  KeepWithin(mMasks, kShapeBudgetBytes, mFrame);
  KeepWithin(mCorners, kShapeBudgetBytes, mFrame);
  KeepWithin(mRims, kShapeBudgetBytes, mFrame);
  // Smooth copies as the shapes, within their budget.
  Evict(mScaled, unused, Own);
  KeepWithin(mScaled, kScaledBudgetBytes, mFrame);
  // Sizes drawn two frames ago or earlier tell nothing about the next frame.
  std::erase_if(mDrawnSizes, [this](const auto& entry) { return entry.second.frame < mFrame; });
  Evict(mMosaics, [](const Mosaic& m) { return m.source.expired(); }, Own);
  // A moving circle leaves one entry a frame; they go once they are a frame old.
  Evict(mCircles, [this](const CachedCircles& c) { return mFrame - c.lastUsed > (c.texture ? kKeepFrames : 1u); }, Own);
  // A fade draws its group every frame; a layer a few frames idle is done.
  for (Layer& l : mLayers) {
    if (l.target && mFrame - l.lastUsed > kKeepLayerFrames) {
      SDL_DestroyTexture(l.target);
      l = Layer{};
    }
  }
}

}  // namespace engine
