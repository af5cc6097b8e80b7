#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <SDL.h>

#include "engine/core/Color.h"
#include "engine/core/Components.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Texture.h"

namespace engine {

// The picture effects an Image can carry as its `material`, with the float
// parameters each one reads:
//   "Mosaic"       "_BlockNum": blocks across the picture (square blocks)
//   "TwoPhoto"     none: the picture drawn plainly
//   "BarVMask"     "_Position", "_Width": one vertical bar, centred at
//                  _Position (0 left .. 1 right), _Width wide, both in
//                  picture widths; the picture shows only under the bar
//   "BarHMask"     the same across (0 top .. 1 bottom), in picture heights
//   "TwoBarVMask"  "_Position", "_Position2", "_Width": two vertical bars
//   "TwoBarHMask"  two horizontal bars
//   "CircleMask"   "_Point1X", "_Point1Y", "_Point2X", "_Point2Y" (0..1
//                  across and down), "_Radius" in picture widths: the
//                  picture shows only inside the two circles
// The bar and circle effects also read "_Glow": the width of a soft light
// round what they reveal, in picture widths (0 or absent: none).
// An unknown material draws the picture plainly.
namespace materials {
inline constexpr const char* kMosaic = "Mosaic";
inline constexpr const char* kTwoPhoto = "TwoPhoto";
inline constexpr const char* kBarV = "BarVMask";
inline constexpr const char* kBarH = "BarHMask";
inline constexpr const char* kCircle = "CircleMask";
inline constexpr const char* kTwoBarV = "TwoBarVMask";
inline constexpr const char* kTwoBarH = "TwoBarHMask";
}  // namespace materials

// Draws node trees with one SDL renderer: the window's or a software one.
// Canvas units map to the renderer's pixels through a uniform scale and an
// offset (the letterbox). Textures made for this renderer (sprites, run-time
// textures, text lines, mosaics) are cached here and freed with it.
//
// What each node draws, in order: its panel's shadow and fill, its fill bar,
// its image (with its effect), its text (and a text input's caret), its
// panel's border, then its children. A scroll list clips its children to its
// rectangle; a pressed button is drawn at 0.96 of its size. A toggle shows a
// child named "Checkmark" or "On" only while on, and one named "Off" only
// while off. A translucent node under which several things are drawn is
// drawn as one group (see DrawGroup).
class Painter {
 public:
  explicit Painter(SDL_Renderer* renderer);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  SDL_Renderer* renderer() const { return mRenderer; }

  // Whether circles are drawn as textured triangle fans (the default on GPU
  // renderers) or as pixel-row spans (the software renderer's default).
  bool usesGeometry() const { return mUseGeometry; }
  void SetUseGeometry(bool on) { mUseGeometry = on; }

  // Canvas point p lands on pixel p * scale + offset.
  void SetViewport(float scale, float offsetX, float offsetY);

  // Clears the target (bars in `barColor`; no clearing without one), fills
  // the canvas white and draws the active tree under `root`, clipped to the
  // canvas. What lies under the last node that hides the whole canvas
  // (the white too) is left out.
  void DrawFrame(Node& root, std::optional<Color> barColor);
  // Draws the tree without clearing.
  void DrawTree(Node& root);
  // Frees textures nobody drew for a while and those of freed pictures, and
  // sprites no frame drew lately while the sprites take more than
  // kSpriteBudgetBytes (least recently drawn first).
  void EndFrame();

  // Decodes the sprites the active tree under `root` shows and that are not
  // loaded yet, several files at a time on worker threads, and makes their
  // textures: a frame that meets many new sprites at once (the first one)
  // is not held by decoding them one after the other. Drawing loads any
  // sprite it still lacks on its own.
  void PrepareSprites(Node& root);
  // Bytes the loaded sprites take (their textures and any pixels kept).
  std::size_t SpriteBytes() const { return mSpriteBytes; }
  // Bytes the smooth copies of pictures drawn at other sizes take (software
  // renderer), and what they may take before the least recently drawn go.
  // Copies the last frame drew stay, whatever the budget says.
  std::size_t ScaledBytes() const;
  static constexpr std::size_t kScaledBudgetBytes = 4u << 20;
  // Whether the last frame drew a picture whose size was changing (a scale
  // animation) straight from its source, without a smooth copy: drawn again
  // at rest, the same tree looks different (smoother), so a window that
  // skips frames that look like the last must draw the next one.
  bool DrewResizing() const { return mDrewResizing; }
  // What the loaded sprites may take before unused ones are let go.
  static constexpr std::size_t kSpriteBudgetBytes = 12u << 20;
  // The sizes of the off-screen layers groups were drawn into (DrawGroup).
  // A GL renderer keeps a framebuffer for each size, with the last texture
  // of that size in it, until the renderer goes: they must stay few.
  const std::set<std::pair<int, int>>& LayerSizes() const { return mLayerSizes; }
  // A sprite file decoded, off the main thread when prepared (Sprites.cpp).
  struct DecodedSprite;

  // --- drawing primitives, in canvas units (public for the gallery and tests) ---
  void FillRect(Rect r, Color c);
  // A rounded rectangle with optional vertical gradient, border and shadow.
  void DrawPanel(Rect r, const PanelStyle& style, Color tint, float opacity, bool border);
  // A picture into `r` with an optional effect material.
  void DrawPicture(Rect r, const Image& image, Color tint);

  // Whether `child` of `parent` is drawn: active, not destroyed, not fully
  // transparent, and not the hidden state child of a toggle.
  static bool Shows(const Node& parent, const Node& child);

 private:
  struct GpuPicture {
    // A sprite of one colour has none until a drawing needs one (TextureOf):
    // drawn plainly it is a filled rectangle.
    mutable SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    bool opaque = false;                    // every pixel's alpha is 255
    std::optional<Color> uniform;           // the colour of every pixel, when they are all alike
    SDL_Rect core{};                        // an opaque middle (empty: none worth using)
    // The pixels, for the mosaic and the software renderer's smooth
    // scaling. A sprite keeps only its texture (on the software renderer
    // one whose pixels can be read in place); its pixels are read from its
    // file the first time the mosaic needs them (Pixels()).
    mutable std::shared_ptr<const Texture> pixels;
    std::string sprite;  // the sprite's name; empty for other pictures
    // Names this picture in the caches of its smooth copies; never reused.
    std::uint64_t id = NewPictureId();
  };
  static std::uint64_t NewPictureId();
  // Text textures, masks and smooth copies not drawn for this many frames
  // are freed.
  static constexpr std::uint64_t kKeepFrames = 120;
  static constexpr std::uint64_t kKeepLayerFrames = 10;
  struct Xform {
    float s = 1.0f, ox = 0.0f, oy = 0.0f;
    Vec2 Apply(Vec2 p) const { return {p.x * s + ox, p.y * s + oy}; }
  };

  // Each node is placed from its parent's placement, handed down the tree.
  void DrawNode(Node& node, float parentOpacity, const CanvasPlacement& parent);
  // The placement a node's parent has (for a root, the one that puts it at
  // the canvas centre).
  static CanvasPlacement ParentPlacementOf(const Node& node);
  // The node's own drawing and its children's, at `opacity`.
  void DrawContent(Node& node, float opacity, const CanvasPlacement& place);
  // Group opacity: the subtree drawn into an off-screen layer, fully
  // opaque, and the layer blended at `opacity`.
  void DrawGroup(Node& node, float opacity, const CanvasPlacement& place);
  // The pixel box the subtree under `node` may draw into.
  void GroupExtent(const Node& node, const CanvasPlacement& place, SDL_FRect& box, bool& any) const;
  // The last node in drawing order whose own drawing hides the whole
  // canvas (mCover, also returned), found before each frame; until it is
  // reached (mBeforeCover) nodes draw nothing of their own. Only pictures
  // already made are looked at (one not yet made hides nothing), so that
  // finding the cover reads no sprite back, under a cover either.
  const Node* FindCover(Node& root);
  void FindCover(Node& node, const CanvasPlacement& place, bool clipped, const SDL_FRect& canvas);
  bool HidesCanvas(const Node& node, const CanvasPlacement& place, const SDL_FRect& canvas) const;
  struct Layer {
    SDL_Texture* target = nullptr;  // drawn into
    int w = 0, h = 0;
    // Whether it is blended with premultiplied colours; else (the renderer
    // cannot) its colours are divided by alpha once it is drawn.
    bool premultiplied = false;
    std::uint64_t lastUsed = 0;
  };
  // The layer of the current group depth, at least w x h.
  Layer* AcquireLayer(int w, int h);
  void DrawText(Node& node, const Text& text, Rect r, float opacity);
  void DrawCaret(Node& node, const Text& text, const TextInput& input, Rect r, float opacity);
  void DrawFillBar(Rect r, const FillBar& bar, const PanelStyle* panel, Color tint, float opacity);

  // Pixel-space shapes (Shapes.cpp), snapped to whole pixels. Straight
  // parts are filled rectangles; round corners and soft shadows come from
  // small cached alpha masks, so the cost is the area drawn, on the software
  // renderer too.
  SDL_FRect ToPixels(Rect r) const;
  void FillRounded(SDL_FRect r, float radius, Color top, Color bottom);
  void BorderRing(SDL_FRect r, float radius, float width, Color c);
  // `cover`: an opaque panel over the shadow, whose area need not be drawn.
  void Shadow(SDL_FRect r, float radius, float blur, Color c, const SDL_FRect* cover);
  void Bands(int x0, int y0, int x1, int y1, Color top, Color bottom, int gy0, int gy1);
  // The colour of pixel row y of a gradient from `top` at gy0 to `bottom` at gy1.
  static Color GradientRow(Color top, Color bottom, int gy0, int gy1, int y);
  void Solid(int x0, int y0, int x1, int y1, Color c);
  void CopyMask(SDL_Texture* mask, SDL_Rect src, SDL_Rect dst, Color c);
  enum class MaskKind { Ring, Shadow };
  struct Mask {
    SDL_Texture* texture = nullptr;
    int size = 0;
    std::size_t bytes = 0;
    std::uint64_t lastUsed = 0;
  };
  // What each cache of shape pictures (masks, corners, shadow rims) may
  // hold besides those the last frame drew: a panel growing in a scale
  // animation asks for new ones at every frame.
  static constexpr std::size_t kShapeBudgetBytes = 1u << 20;
  const Mask* GetMask(MaskKind kind, int radius, int param, int packedColor = 0);
  const Mask* Corners(int rad, int height, Color top, Color bottom);

  // Picture sources and effects (PictureEffects.cpp).
  const GpuPicture* Picture(const Image& image);
  // The picture when it is already made, else null; makes nothing.
  const GpuPicture* MadePicture(const Image& image) const;
  const GpuPicture* Sprite(const std::string& name);
  // The picture's texture, made now for a sprite of one colour that has
  // none yet; null when it cannot be made.
  SDL_Texture* TextureOf(const GpuPicture& pic);
  // The picture's pixels, a sprite's read from its file when first needed;
  // null when there are none.
  const std::shared_ptr<const Texture>& Pixels(const GpuPicture& pic);
  struct SpriteEntry;
  // Lets loaded sprites that `idle` picks go, least recently drawn first,
  // until they and `incoming` bytes more keep within kSpriteBudgetBytes.
  void EvictSprites(const std::function<bool(const SpriteEntry&)>& idle, std::size_t incoming);
  // Makes the texture of a decoded sprite (none when null) under `name`.
  void StoreSprite(const std::string& name, DecodedSprite* decoded);
  const GpuPicture* Uploaded(const TextureHandle& texture);
  void DrawPlain(const GpuPicture& pic, SDL_FRect dst, Color tint);
  // The texture to draw `pic` into `dst` with: on the software renderer a
  // smoothly resized copy at the drawn size (`dst` then snapped to whole
  // pixels), else the picture itself; `width` and `height` are its size.
  // `core`, when given, receives that texture's opaque middle. A size that
  // is not held still (the picture was drawn at other sizes the frame
  // before: a scale animation) gets no copy of its own; the picture is then
  // drawn from its source, as SDL scales it.
  SDL_Texture* AtDrawnSize(const GpuPicture& pic, SDL_FRect& dst, int& width, int& height, SDL_Rect* core);
  struct ScaledPicture {
    std::uint32_t revision = 0;
    SDL_Texture* texture = nullptr;
    SDL_Rect core{};
    std::size_t bytes = 0;
    std::uint64_t lastUsed = 0;
  };
  // The smooth copy of `pic` at w x h; made when missing only if `make`.
  const ScaledPicture* Scaled(const GpuPicture& pic, int w, int h, bool make);
  // Notes that `pic` is drawn at w x h this frame; true when that size is
  // held still: drawn at it kStillFrames frames running, or the picture not
  // drawn at all the frame before (it has just appeared).
  bool HeldStill(const GpuPicture& pic, int w, int h);
  // Frees the smooth copies of picture `id`.
  void DropScaled(std::uint64_t id);
  // Keeps `bytes`, `pic` resized to w x h (RGBA when `rgba`, else BGRA), as
  // its smooth copy at that size.
  const ScaledPicture* StoreScaled(const GpuPicture& pic, int w, int h, const std::vector<std::uint8_t>& bytes,
                                   bool rgba);
  void DrawMosaic(const GpuPicture& pic, SDL_FRect dst, Color tint, float blockNum);
  void DrawBars(const GpuPicture& pic, SDL_FRect dst, Color tint, bool vertical, const float* positions, int count,
                float width);
  void DrawCircles(const GpuPicture& pic, SDL_FRect dst, Color tint, const Vec2* centres, int count, float radius);
  void DrawCircleSpans(const GpuPicture& pic, SDL_FRect dst, Color tint, const Vec2* centres, int count, float r);
  // The rows of the circles (pixel centres, radius r) over the picture;
  // `copy`: the picture's pixels replace what is there.
  void CircleSpans(const GpuPicture& pic, SDL_FRect dst, Color tint, const Vec2* centres, int count, float r,
                   bool copy);
  // Circle-masked pictures that stay still, drawn once (software renderer).
  // The picture (its id: a texture's address may be reused once it is freed),
  // its revision, where it is drawn, the centres and the radius.
  using CircleKey = std::tuple<std::uint64_t, std::uint32_t, float, float, float, float, float, float, float, float, float>;
  struct CachedCircles {
    SDL_Texture* texture = nullptr;
    SDL_Rect rect{};
    std::uint64_t lastUsed = 0;
  };
  void DrawTexturedQuad(SDL_Texture* tex, SDL_FRect dst, float u0, float v0, float u1, float v1, Color tint);

  // Text lines rendered at a pixel size in a colour (opacity by modulation).
  struct CachedLine {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::uint64_t lastUsed = 0;
  };
  const CachedLine* Line(const std::string& line, int pixelSize, bool bold, Color color);

  // Clip stack (pixels).
  void PushClip(SDL_FRect r);
  void PopClip();
  // Hands the top of the clip stack to SDL.
  void ApplyClip();

  SDL_Renderer* mRenderer;
  bool mUseGeometry = true;
  Xform mXform;
  Xform mBase;
  std::vector<SDL_Rect> mClips;
  const Node* mCover = nullptr;
  bool mBeforeCover = false;
  std::uint64_t mFrame = 0;

  // Sprites by name (Sprites.cpp); a name whose file cannot be read keeps an
  // empty entry, so that it is not read again every frame.
  struct SpriteEntry {
    std::optional<GpuPicture> picture;
    std::size_t bytes = 0;
    std::uint64_t lastUsed = 0;
  };
  std::map<std::string, SpriteEntry> mSprites;
  std::size_t mSpriteBytes = 0;
  // A run-time picture's texture. Its `picture.pixels` holds the picture:
  // the upload is let go once nobody else does.
  struct Upload {
    GpuPicture picture;
    std::uint32_t revision = 0;
  };
  std::map<const Texture*, Upload> mUploads;
  std::map<std::tuple<std::string, int, bool, std::uint32_t>, CachedLine> mLines;
  int mLineFaces = 0;  // the text engine's FacesRevision() the lines were rendered with
  struct Mosaic {
    std::weak_ptr<const Texture> source;
    std::uint32_t revision = 0;
    int cols = 0, rows = 0;
    SDL_Texture* texture = nullptr;
  };
  std::map<const Texture*, Mosaic> mMosaics;
  std::map<std::tuple<int, int, int, int>, Mask> mMasks;
  std::map<std::tuple<int, int, std::uint32_t, std::uint32_t>, Mask> mCorners;

  std::map<std::tuple<std::uint64_t, int, int>, ScaledPicture> mScaled;  // by picture id and size
  // The sizes each picture was drawn at (software renderer) in the frame
  // `frame` and in the one before it, by picture id, each with the number
  // of frames running it was drawn at.
  struct DrawnSize {
    int w = 0, h = 0;
    int frames = 0;
  };
  struct DrawnSizes {
    std::uint64_t frame = 0;
    std::vector<DrawnSize> now, before;
  };
  // A size drawn this many frames running is held still.
  static constexpr int kStillFrames = 3;
  std::map<std::uint64_t, DrawnSizes> mDrawnSizes;
  bool mDrewResizing = false;
  std::map<std::tuple<int, int, int, int, int, int, int>, Mask> mRims;
  std::map<CircleKey, CachedCircles> mCircles;
  std::set<std::string> mWarned;
  std::deque<Layer> mLayers;  // one per depth of nested groups (kept in place as it grows)
  std::set<std::pair<int, int>> mLayerSizes;
  std::size_t mLayerDepth = 0;
  std::vector<std::uint32_t> mBand;  // rows of a layer being divided out
  std::vector<SDL_Vertex> mVerts;
  std::vector<int> mIndices;
};

// A texture of RGBA bytes for `renderer` (stored as ARGB8888), and a refill.
SDL_Texture* MakeRgbaTexture(SDL_Renderer* renderer, int w, int h, const std::uint8_t* rgba, SDL_ScaleMode mode);
void UpdateRgbaTexture(SDL_Texture* texture, int w, int h, const std::uint8_t* rgba);

// Four-channel pixels (`pitch` bytes a row, alpha last, the colour channels
// in either order) smoothly resized to toW x toH, in the same order; safe on
// any thread.
std::vector<std::uint8_t> Resized(const std::uint8_t* bytes, int w, int h, int pitch, int toW, int toH);
// Loads a PNG (or any picture stb_image reads) into RGBA; null when it cannot.
std::shared_ptr<Texture> LoadPicture(const std::string& path);
// A large rectangle of fully opaque pixels around the picture's middle (a
// card's white face), or an empty one; RGBA or BGRA bytes (alpha last).
SDL_Rect OpaqueCore(const std::uint8_t* pixels, int w, int h);
// The one colour of RGBA pixels that are all alike (a dimming veil).
std::optional<Color> UniformColour(const std::uint8_t* rgba, std::size_t bytes);
// Writes RGBA rows to a PNG; false with `error` set when it cannot.
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba, int stride,
              std::string& error);

}  // namespace engine
