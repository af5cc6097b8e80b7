// Sprites for the painter: PNG files decoded into textures, one copy each (the
// texture), kept while frames draw them and let go, least recently drawn
// first, when they take more than the budget.
#include <stb_image.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/render/sdl/Painter.h"

namespace engine {

namespace {

// At most this many files are decoded at once by PrepareSprites.
constexpr unsigned kDecodeThreads = 4;

}  // namespace

// Frees what stb_image allocated.
struct StbFree {
  void operator()(std::uint8_t* p) const { stbi_image_free(p); }
};

// A sprite file decoded off the main thread, already in the texture's byte
// order (BGRA), so that the main thread only copies it in.
struct Painter::DecodedSprite {
  int width = 0;
  int height = 0;
  std::unique_ptr<std::uint8_t, StbFree> bgra;
  std::size_t bytes = 0;
  bool opaque = false;
  std::optional<Color> uniform;  // every pixel this colour
  SDL_Rect core{};               // an opaque middle
};

namespace {

std::optional<Painter::DecodedSprite> DecodeSprite(const std::string& name) {
  if (!Resources::IsSafeName(name)) return std::nullopt;
  int w = 0, h = 0, n = 0;
  std::unique_ptr<std::uint8_t, StbFree> rgba(stbi_load(Resources::SpritePath(name).string().c_str(), &w, &h, &n, 4));
  if (!rgba || w <= 0 || h <= 0) return std::nullopt;
  Painter::DecodedSprite out;
  out.width = w;
  out.height = h;
  out.bytes = static_cast<std::size_t>(w) * h * 4;
  out.uniform = UniformColour(rgba.get(), out.bytes);
  out.core = OpaqueCore(rgba.get(), w, h);
  // RGBA to the texture's BGRA in place: one buffer a sprite, handed to the
  // texture as it is.
  std::uint8_t* p = rgba.get();
  out.opaque = true;
  for (std::size_t i = 0; i < out.bytes; i += 4) {
    std::swap(p[i], p[i + 2]);
    out.opaque = out.opaque && p[i + 3] == 255;
  }
  out.bgra = std::move(rgba);
  return out;
}

}  // namespace

std::shared_ptr<Texture> LoadPicture(const std::string& path) {
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return nullptr;
  auto t = std::make_shared<Texture>();
  t->width = w;
  t->height = h;
  t->rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(data);
  return t;
}

void Painter::StoreSprite(const std::string& name, DecodedSprite* decoded) {
  SpriteEntry& entry = mSprites[name];
  entry.lastUsed = mFrame;
  // BGRA bytes: ARGB8888 on this little-endian machine, the format the
  // software blitters are fastest with. On the software renderer a
  // streaming texture lets the smooth copies at other sizes be made from
  // its own pixels, read in place, so no second copy is kept.
  const int access = mUseGeometry ? SDL_TEXTUREACCESS_STATIC : SDL_TEXTUREACCESS_STREAMING;
  SDL_Texture* t = decoded ? SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_BGRA32, access, decoded->width,
                                               decoded->height)
                           : nullptr;
  if (!t) {
    if (mWarned.insert("sprite:" + name).second) Log::Warn("draw: no sprite \"" + name + "\"");
    return;
  }
  SDL_UpdateTexture(t, nullptr, decoded->bgra.get(), decoded->width * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  GpuPicture pic;
  pic.texture = t;
  pic.width = decoded->width;
  pic.height = decoded->height;
  pic.opaque = decoded->opaque;
  pic.uniform = decoded->uniform;
  pic.core = decoded->core;
  pic.sprite = name;
  entry.bytes = decoded->bytes;
  entry.picture = std::move(pic);
  mSpriteBytes += entry.bytes;
}

const Painter::GpuPicture* Painter::Sprite(const std::string& name) {
  auto it = mSprites.find(name);
  if (it == mSprites.end()) {
    auto decoded = DecodeSprite(name);
    StoreSprite(name, decoded ? &*decoded : nullptr);
    it = mSprites.find(name);
  }
  it->second.lastUsed = mFrame;
  return it->second.picture ? &*it->second.picture : nullptr;
}

const std::shared_ptr<const Texture>& Painter::Pixels(const GpuPicture& pic) {
  if (pic.pixels || pic.sprite.empty()) return pic.pixels;
  auto it = mSprites.find(pic.sprite);
  if (it == mSprites.end() || !it->second.picture || &*it->second.picture != &pic) return pic.pixels;
  if (auto rgba = LoadPicture(Resources::SpritePath(pic.sprite).string());
      rgba && rgba->width == pic.width && rgba->height == pic.height) {
    it->second.bytes += rgba->rgba.size();
    mSpriteBytes += rgba->rgba.size();
    pic.pixels = std::move(rgba);
  }
  return pic.pixels;
}

void Painter::PrepareSprites(Node& root) {
  std::set<std::string> wanted;
  auto want = [&](const std::string& name) {
    if (!name.empty() && !mSprites.count(name)) wanted.insert(name);
  };
  // The nodes the frame will draw: active, not destroyed, not faded out.
  std::function<void(const Node&, float)> walk = [&](const Node& node, float parentOpacity) {
    const float opacity = parentOpacity * node.opacity();
    if (!node.active() || node.IsDestroyed() || opacity <= 0.001f) return;
    if (const Image* image = node.image(); image && !image->texture) want(image->sprite);
    if (const FillBar* bar = node.fillBar()) want(bar->sprite);
    for (const auto& child : node.children()) walk(*child, opacity);
  };
  walk(root, 1.0f);
  std::vector<std::string> names(wanted.begin(), wanted.end());
  if (names.size() < 2) return;  // one file is decoded as well where it is drawn

  // A few at a time, each batch made into textures before the next is
  // decoded: no more than a batch of decoded files is held at once.
  for (std::size_t from = 0; from < names.size(); from += kDecodeThreads) {
    const std::size_t count = std::min<std::size_t>(kDecodeThreads, names.size() - from);
    std::vector<std::optional<DecodedSprite>> decoded(count);
    std::vector<std::thread> threads;
    auto decode = [&](std::size_t i) { decoded[i] = DecodeSprite(names[from + i]); };
    for (std::size_t i = 1; i < count; ++i) threads.emplace_back(decode, i);
    decode(0);
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < count; ++i)
      StoreSprite(names[from + i], decoded[i] ? &*decoded[i] : nullptr);
  }
}

void Painter::EvictSprites() {
  if (mSpriteBytes <= kSpriteBudgetBytes) return;
  // Sprites the last frame drew stay, whatever the budget says.
  std::vector<std::map<std::string, SpriteEntry>::iterator> idle;
  for (auto it = mSprites.begin(); it != mSprites.end(); ++it)
    if (it->second.picture && it->second.lastUsed < mFrame) idle.push_back(it);
  std::sort(idle.begin(), idle.end(), [](auto a, auto b) { return a->second.lastUsed < b->second.lastUsed; });
  for (auto it : idle) {
    if (mSpriteBytes <= kSpriteBudgetBytes) break;
    if (it->second.picture->texture) SDL_DestroyTexture(it->second.picture->texture);
    mSpriteBytes -= it->second.bytes;
    mSprites.erase(it);
  }
}

}  // namespace engine
