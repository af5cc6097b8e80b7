// Sprites for the painter: PNG files decoded into textures, one copy each (the
// texture), kept while frames draw them and let go, least recently drawn
// first, when they take more than the budget.
#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <functional>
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

// A sprite file decoded off the main thread, already in the texture's format
// (ARGB8888), so that the main thread only copies it in.
struct Painter::DecodedSprite {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> argb;
  bool opaque = false;
};

namespace {

std::optional<Painter::DecodedSprite> DecodeSprite(const std::string& name) {
  if (!Resources::IsSafeName(name)) return std::nullopt;
  auto rgba = LoadPicture(Resources::SpritePath(name).string());
  if (!rgba) return std::nullopt;
  Painter::DecodedSprite out;
  out.width = rgba->width;
  out.height = rgba->height;
  out.opaque = true;
  for (std::size_t i = 3; i < rgba->rgba.size() && out.opaque; i += 4) out.opaque = rgba->rgba[i] == 255;
  out.argb.resize(rgba->rgba.size());
  SDL_ConvertPixels(out.width, out.height, SDL_PIXELFORMAT_RGBA32, rgba->rgba.data(), out.width * 4,
                    SDL_PIXELFORMAT_ARGB8888, out.argb.data(), out.width * 4);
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
  SDL_Texture* t = decoded ? SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                               decoded->width, decoded->height)
                           : nullptr;
  if (!t) {
    if (mWarned.insert("sprite:" + name).second) Log::Warn("draw: no sprite \"" + name + "\"");
    return;
  }
  SDL_UpdateTexture(t, nullptr, decoded->argb.data(), decoded->width * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  GpuPicture pic;
  pic.texture = t;
  pic.width = decoded->width;
  pic.height = decoded->height;
  pic.opaque = decoded->opaque;
  pic.sprite = name;
  entry.picture = std::move(pic);
  entry.bytes = decoded->argb.size();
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
  std::function<void(const Node&)> walk = [&](const Node& node) {
    if (!node.active()) return;
    if (const Image* image = node.image(); image && !image->texture) want(image->sprite);
    if (const FillBar* bar = node.fillBar()) want(bar->sprite);
    for (const auto& child : node.children()) walk(*child);
  };
  walk(root);
  const std::vector<std::string> names(wanted.begin(), wanted.end());
  if (names.size() < 2) return;  // one file is decoded as well where it is drawn

  std::vector<std::optional<DecodedSprite>> decoded(names.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < names.size(); i = next++) decoded[i] = DecodeSprite(names[i]);
  };
  const unsigned helpers = std::min<unsigned>(kDecodeThreads, static_cast<unsigned>(names.size())) - 1;
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < helpers; ++i) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();

  for (std::size_t i = 0; i < names.size(); ++i) StoreSprite(names[i], decoded[i] ? &*decoded[i] : nullptr);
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
