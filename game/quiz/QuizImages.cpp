/*
 * Downloads the pictures of a game as one batch and keeps them by key for GetTexture. Load starts
 * a request per key, and each answer fills its slot in a shared LoadState. The map is filled only
 * once every picture has arrived, so a batch succeeds or fails as a whole. Cancel, or a newer
 * Load, makes the answers of the older batch count for nothing.
 */
#include "game/quiz/QuizImages.h"

#include <span>

#include "engine/core/Log.h"
#include "engine/media/PictureCodec.h"
#include "engine/net/Http.h"
#include "game/server/Endpoints.h"

namespace vexilora {

// Shared by the callbacks of one batch. Slot i of results belongs to keys[i], so answers may come
// in any order; finished is set on success and on failure.
struct QuizImages::LoadState {
  std::vector<std::string> keys;
  std::vector<engine::TextureHandle> results;
  std::size_t remaining = 0;
  bool finished = false;
};

std::string QuizImages::ImageUrl(const std::string& imageKey) {
  return Endpoints::QuizPhoto(imageKey);
}

engine::TextureHandle QuizImages::GetTexture(const std::string& imageKey) {
  auto it = textures.find(imageKey);
  return it == textures.end() ? nullptr : it->second;
}

engine::TextureHandle QuizImages::DecodeTexture(const std::vector<std::uint8_t>& bytes) {
  auto picture = engine::PictureCodec::Decode(std::span<const std::uint8_t>(bytes));
  return picture ? TextureOf(std::move(*picture)) : nullptr;
}

// Takes over the pixel buffer instead of copying it; an empty picture gives null, which callers
// treat as a failure.
engine::TextureHandle QuizImages::TextureOf(engine::Picture&& picture) {
  if (picture.Empty()) return nullptr;
  auto texture = std::make_shared<engine::Texture>();
  texture->width = picture.width;
  texture->height = picture.height;
  texture->rgba = std::move(picture.pixels);
  return texture;
}

void QuizImages::GetTextureWWW(const std::string& imageKey,
                               std::function<void(engine::TextureHandle)> done) const {
  engine::HttpOptions options;  // the image store gets no header of the app's own
  options.timeLimit = timeOut;
  // Ties the request to this object's lifetime token, which Cancel resets.
  options.owner = mLifetime.Token();
  const std::string url = ImageUrl(imageKey);
  // Decoded on the network worker; the main thread only takes the pixels.
  engine::Http::Instance().GetPicture(
      url, std::move(options), [url, done = std::move(done)](engine::HttpPictureResult& result) {
        // A failed request and an unusable picture both reach done as null.
        engine::TextureHandle texture =
            result.success && result.picture ? TextureOf(std::move(*result.picture)) : nullptr;
        if (!texture) engine::Log::Warn("quiz picture {} failed: {}", url, result.error);
        done(std::move(texture));
      });
}

void QuizImages::Cancel() {
  mLoad.reset();
  mLifetime.Reset();  // answers still on their way are dropped unread
}

void QuizImages::Load(const std::vector<std::string>& imageKeys) {
  // The old pictures go at once, so after a failed batch GetTexture finds nothing.
  textures.clear();
  auto state = std::make_shared<LoadState>();
  mLoad = state;
  if (imageKeys.empty()) {
    state->finished = true;
    engine::Log::Debug("=== NO IMAGES IN GAME ===");
    if (onLoaded) onLoaded();
    return;
  }
  state->keys = imageKeys;
  state->results.resize(imageKeys.size());
  state->remaining = imageKeys.size();

  for (std::size_t i = 0; i < imageKeys.size(); ++i) {
    GetTextureWWW(imageKeys[i], [this, state, i](engine::TextureHandle texture) {
      // Skips answers that come after the batch has failed, or that belong to a batch mLoad no
      // longer points to.
      if (state->finished || state != mLoad) return;
      if (!texture) {
        // The first failure ends the batch, so onFailed runs once even if several pictures fail.
        state->finished = true;
        engine::Log::Debug("!!! COMPLETE IMAGES FAILED !!!");
        if (onFailed) onFailed();
        return;
      }
      state->results[i] = std::move(texture);
      // With three keys the count goes 2, 1, 0, and only the last answer passes on to fill the
      // map.
      if (--state->remaining > 0) return;
      state->finished = true;
      // In key order, so a key listed twice keeps its later picture.
      for (std::size_t k = 0; k < state->keys.size(); ++k) textures[state->keys[k]] = state->results[k];
      engine::Log::Debug("=== COMPLETE IMAGES SUCEEDED ===");
      if (onLoaded) onLoaded();
    });
  }
}

}  // namespace vexilora
