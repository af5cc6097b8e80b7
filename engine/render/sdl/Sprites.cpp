// Sprites for the painter: PNG files decoded into textures, one copy each (the
// texture), kept while frames draw them and let go, least recently drawn
// first, when they take more than the budget.
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/render/sdl/Painter.h"
#include "engine/render/sdl/SpriteCache.h"

namespace engine {

namespace {

// At most this many files are decoded at once by PrepareSprites.
constexpr unsigned kDecodeThreads = 4;

// Whether PrepareSprites decodes a frame's new files ahead on worker
// threads. Not in the browser: the page's main thread must never wait on a
// worker, so each file is decoded where it is first drawn.
#ifdef __EMSCRIPTEN__
constexpr bool kDecodeAhead = false;
#else
constexpr bool kDecodeAhead = true;
#endif

}  // namespace

// A sprite file decoded off the main thread, already in the texture's byte
// order (BGRA), so that the main thread only copies it in.
struct Painter::DecodedSprite {
  int width = 0;
  int height = 0;
  const std::uint8_t* bgra = nullptr;
  std::shared_ptr<const void> owner;  // what holds `bgra`
  std::size_t bytes = 0;
  bool opaque = false;
  std::optional<Color> uniform;  // every pixel this colour
  SDL_Rect core{};               // an opaque middle
  // Its smooth copies (BGRA) at the sizes other than its own that the
  // software renderer will draw it at.
  struct Scaled {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
  };
  std::vector<Scaled> scaled;
  // Its texture, when made ahead at the size the file's header gives.
  SDL_Texture* texture = nullptr;
};

namespace {

// A sprite texture: BGRA bytes, ARGB8888 on this little-endian machine, the
// format the software blitters are fastest with. On the software renderer
// (`streaming`) its pixels can be read in place, so the smooth copies at
// other sizes are made from the texture itself and no second copy is kept.
SDL_Texture* MakeSpriteTexture(SDL_Renderer* renderer, int width, int height, bool streaming) {
  return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_BGRA32,
                           streaming ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width, height);
}

}  // namespace

namespace {

// `scaledTo`: the sizes other than its own it will be drawn at by the
// software renderer; a smooth copy at each is made.
std::optional<Painter::DecodedSprite> DecodeSprite(const std::string& name,
                                                   const std::vector<std::pair<int, int>>& scaledTo = {}) {
  if (!Resources::IsSafeName(name)) return std::nullopt;
  const std::filesystem::path png = Resources::SpritePath(name);
  Painter::DecodedSprite out;
  // The build's decoded form when it was made from this very file, else the
  // PNG, turned into BGRA in place.
  const sprite_cache::Mapped mapped = sprite_cache::Map(png);
  if (mapped.mapping) {
    out.width = mapped.width;
    out.height = mapped.height;
    out.bgra = mapped.bgra;
    out.owner = mapped.mapping;
  } else {
    int w = 0, h = 0, n = 0;
    std::shared_ptr<std::uint8_t> rgba(stbi_load(png.string().c_str(), &w, &h, &n, 4), stbi_image_free);
    if (!rgba || w <= 0 || h <= 0) return std::nullopt;
    std::uint8_t* p = rgba.get();
    for (std::size_t i = 0, bytes = static_cast<std::size_t>(w) * h * 4; i < bytes; i += 4) std::swap(p[i], p[i + 2]);
    out.width = w;
    out.height = h;
    out.bgra = p;
    out.owner = std::move(rgba);
  }
  const std::uint8_t* p = out.bgra;
  out.bytes = static_cast<std::size_t>(out.width) * out.height * 4;
  // The colour as RGBA: the bytes are BGRA. A sprite of one colour needs no
  // smooth copies: it is drawn as a filled rectangle.
  if (const auto bgra = UniformColour(p, out.bytes)) out.uniform = Color{bgra->b, bgra->g, bgra->r, bgra->a};
  if (!out.uniform)
    for (const auto& [sw, sh] : scaledTo)
      out.scaled.push_back({sw, sh, Resized(p, out.width, out.height, out.width * 4, sw, sh)});
  out.core = OpaqueCore(p, out.width, out.height);
  out.opaque = true;
  for (std::size_t i = 3; i < out.bytes && out.opaque; i += 4) out.opaque = p[i] == 255;
  // Read once here, the file's pages are left to the system's file cache
  // until the texture is filled from them: decoded files waiting for the
  // main thread then take none of the game's memory.
  mapped.Unload();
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
  SDL_Texture* t = nullptr;
  // A sprite of one colour (a dimming veil) keeps only its colour.
  const bool uniform = decoded && decoded->uniform;
  if (decoded) {
    t = std::exchange(decoded->texture, nullptr);
    int w = 0, h = 0;
    if (t && (uniform || SDL_QueryTexture(t, nullptr, nullptr, &w, &h) != 0 || w != decoded->width ||
              h != decoded->height)) {
      SDL_DestroyTexture(t);
      t = nullptr;
    }
    if (!t && !uniform) t = MakeSpriteTexture(mRenderer, decoded->width, decoded->height, !mUseGeometry);
  }
  if (!t && !uniform) {
    if (mWarned.insert("sprite:" + name).second) Log::Warn("draw: no sprite \"" + name + "\"");
    return;
  }
  if (t) {
    SDL_UpdateTexture(t, nullptr, decoded->bgra, decoded->width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  GpuPicture pic;
  pic.texture = t;
  pic.width = decoded->width;
  pic.height = decoded->height;
  pic.opaque = decoded->opaque;
  pic.uniform = decoded->uniform;
  pic.core = decoded->core;
  pic.sprite = name;
  entry.bytes = t ? decoded->bytes : 0;
  entry.picture = std::move(pic);
  mSpriteBytes += entry.bytes;
  for (const DecodedSprite::Scaled& copy : decoded->scaled)
    StoreScaled(*entry.picture, copy.width, copy.height, copy.bgra, false);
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

SDL_Texture* Painter::TextureOf(const GpuPicture& pic) {
  if (pic.texture || !pic.uniform || pic.sprite.empty()) return pic.texture;
  auto it = mSprites.find(pic.sprite);
  if (it == mSprites.end() || !it->second.picture || &*it->second.picture != &pic) return nullptr;
  SDL_Texture* t = MakeSpriteTexture(mRenderer, pic.width, pic.height, !mUseGeometry);
  if (!t) return nullptr;
  const Color c = *pic.uniform;
  const std::uint8_t bgra[4] = {c.b, c.g, c.r, c.a};
  std::vector<std::uint8_t> row(static_cast<std::size_t>(pic.width) * 4);
  for (std::size_t i = 0; i < row.size(); i += 4) std::memcpy(&row[i], bgra, 4);
  for (int y = 0; y < pic.height; ++y) {
    const SDL_Rect line{0, y, pic.width, 1};
    SDL_UpdateTexture(t, &line, row.data(), pic.width * 4);
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  const std::size_t bytes = static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height) * 4;
  it->second.bytes += bytes;
  mSpriteBytes += bytes;
  pic.texture = t;
  return t;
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
  if (!kDecodeAhead) return;
  // Each new sprite, and the sizes other than its own at which the software
  // renderer will draw it: it then needs a smooth copy at each size, which
  // the workers make too.
  std::map<std::string, std::set<std::pair<int, int>>> wanted;
  // The loaded sprites the frame draws are marked as drawn by it (the frame
  // DrawTree counts next) before they are drawn.
  const std::uint64_t frame = mFrame + 1;
  auto want = [&](const std::string& name, const Node& node) {
    if (name.empty()) return;
    if (auto it = mSprites.find(name); it != mSprites.end()) {
      it->second.lastUsed = frame;
      return;
    }
    auto& sizes = wanted[name];
    if (mUseGeometry) return;
    const auto size = Resources::SpriteSize(name);
    const Rect drawn = node.CanvasRect();
    const int w = static_cast<int>(std::lround(drawn.w * mBase.s));
    const int h = static_cast<int>(std::lround(drawn.h * mBase.s));
    if (size && w > 0 && h > 0 && w <= 4096 && h <= 4096 && (std::abs(w - size->x) > 1 || std::abs(h - size->y) > 1))
      sizes.emplace(w, h);
  };
  // The nodes the frame will draw: active, not destroyed, not faded out,
  // and not under the last node that hides the whole canvas.
  const Node* cover = FindCover(root);
  mCover = nullptr;
  bool beforeCover = cover != nullptr;
  std::function<void(const Node&, float)> walk = [&](const Node& node, float parentOpacity) {
    const float opacity = parentOpacity * node.opacity();
    if (!node.active() || node.IsDestroyed() || opacity <= 0.001f) return;
    if (&node == cover) beforeCover = false;
    if (!beforeCover) {
      if (const Image* image = node.image(); image && !image->texture) want(image->sprite, node);
      if (const FillBar* bar = node.fillBar()) want(bar->sprite, node);
    }
    for (const auto& child : node.children()) walk(*child, opacity);
  };
  walk(root, 1.0f);
  if (wanted.empty()) return;
  // Room is made before the new files come: the sprites this frame does not
  // draw go first (the last scene's, when a new one opens), so that the two
  // sets are not held together.
  std::size_t incoming = 0;
  for (const auto& [name, sizes] : wanted)
    if (const auto size = Resources::SpriteSize(name)) incoming += static_cast<std::size_t>(size->x * size->y) * 4;
  EvictSprites([frame](const SpriteEntry& sprite) { return sprite.lastUsed < frame; }, incoming);
  if (wanted.size() < 2) return;  // one file is decoded as well where it is drawn

  struct Job {
    std::string name;
    std::vector<std::pair<int, int>> sizes;
    std::optional<Vec2> size;  // from the file's header
    float area = 0.0f;
    std::optional<DecodedSprite> decoded;
    SDL_Texture* texture = nullptr;  // made ahead
    bool stored = false;
  };
  std::vector<Job> jobs;
  for (auto& [name, sizes] : wanted) {
    const auto size = Resources::SpriteSize(name);
    jobs.push_back({name, {sizes.begin(), sizes.end()}, size, size ? size->x * size->y : 0.0f, std::nullopt, nullptr,
                    false});
  }
  // The largest first: the frame waits for the last file to finish, and a
  // large one started last would finish alone.
  std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.area > b.area; });

  // Workers take the files in that order and hand each over as it is done;
  // this thread fills the textures meanwhile, and while none is ready makes
  // the next ones ahead (a large texture's memory is cleared as it is made,
  // which then no longer waits for its file). A worker starts a new file
  // only while few decoded ones wait, so that no more than a few are held.
  const std::size_t workers = std::min<std::size_t>(kDecodeThreads, jobs.size());
  const std::size_t maxWaiting = 2 * workers;
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0, stored = 0;
  std::deque<std::size_t> done;
  auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return next >= jobs.size() || next - stored < maxWaiting; });
      if (next >= jobs.size()) return;
      Job& job = jobs[next++];
      lock.unlock();
      job.decoded = DecodeSprite(job.name, job.sizes);
      lock.lock();
      done.push_back(static_cast<std::size_t>(&job - jobs.data()));
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < workers; ++i) threads.emplace_back(work);
  std::size_t ahead = 0;
  for (std::unique_lock lock(mutex); stored < jobs.size();) {
    if (done.empty() && ahead < jobs.size()) {
      lock.unlock();
      Job& job = jobs[ahead++];
      // A file the workers finished first is stored already; a texture made
      // for it now would have no owner.
      if (job.size && !job.stored)
        job.texture = MakeSpriteTexture(mRenderer, static_cast<int>(job.size->x), static_cast<int>(job.size->y),
                                        !mUseGeometry);
      lock.lock();
      continue;
    }
    changed.wait(lock, [&] { return !done.empty(); });
    Job& job = jobs[done.front()];
    done.pop_front();
    lock.unlock();
    // Only this thread makes textures ahead and takes them.
    SDL_Texture* texture = std::exchange(job.texture, nullptr);
    if (job.decoded) job.decoded->texture = std::exchange(texture, nullptr);
    if (texture) SDL_DestroyTexture(texture);  // the file could not be read
    StoreSprite(job.name, job.decoded ? &*job.decoded : nullptr);
    job.decoded.reset();
    job.stored = true;
    lock.lock();
    ++stored;
    changed.notify_all();
  }
  for (auto& t : threads) t.join();
}

void Painter::EvictSprites(const std::function<bool(const SpriteEntry&)>& idle, std::size_t incoming) {
  auto fits = [&] { return mSpriteBytes + incoming <= kSpriteBudgetBytes; };
  if (fits()) return;
  // One that takes nothing (a colour alone) would be read again for nothing.
  std::vector<std::map<std::string, SpriteEntry>::iterator> unused;
  for (auto it = mSprites.begin(); it != mSprites.end(); ++it)
    if (it->second.picture && it->second.bytes > 0 && idle(it->second)) unused.push_back(it);
  std::sort(unused.begin(), unused.end(), [](auto a, auto b) { return a->second.lastUsed < b->second.lastUsed; });
  for (auto it : unused) {
    if (fits()) break;
    // Its smooth copies go with it: a sprite loaded again is a new picture.
    DropScaled(it->second.picture->id);
    if (it->second.picture->texture) SDL_DestroyTexture(it->second.picture->texture);
    mSpriteBytes -= it->second.bytes;
    mSprites.erase(it);
  }
}

}  // namespace engine
