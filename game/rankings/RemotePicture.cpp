/*
 * Puts a picture on a node from the image cache if it can be read there, and otherwise downloads
 * it. A cached picture is shown before Show returns, a downloaded one in a later callback, which
 * also fills the cache for the next call.
 */
#include "game/rankings/RemotePicture.h"

#include <memory>
#include <utility>

#include "engine/core/Components.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/net/Http.h"
#include "game/foundation/AppUtils.h"
#include "game/quiz/ImageCache.h"

namespace vexilora::RemotePicture {

namespace {

void Finish(const std::function<void(Outcome)>& done, Outcome outcome) {
  if (done) done(outcome);
}

engine::TextureHandle TextureOf(engine::Picture picture) {
  auto texture = std::make_shared<engine::Texture>();
  texture->width = picture.width;
  texture->height = picture.height;
  // The pixels are moved, so only the copy made for the by-value parameter is paid for.
  texture->rgba = std::move(picture.pixels);
  return texture;
}

}  // namespace

void Show(engine::Node& target, const std::string& cacheName, const std::string& url,
          std::function<void(Outcome)> done) {
  if (ImageCache::HasCache(cacheName)) {
    if (auto picture = AppUtils::GetTextureFrom(ImageCache::GetCacheFilePath(cacheName))) {
      target.AddImage().texture = std::move(picture);
      Finish(done, Outcome::FromCache);
      return;
    }
    // An unreadable cache file is fetched again and replaced.
  }
  engine::HttpOptions options;  // the image store gets no header of the app's own
  // Tying the request to the node is what lets the callback keep a plain pointer to it: once the
  // node is destroyed, the callback no longer runs.
  options.owner = target.Token();
  engine::Node* node = &target;
  engine::Http::Instance().GetPicture(
      url, std::move(options),
      [node, cacheName, url, done = std::move(done)](const engine::HttpPictureResult& result) {
        // This check stands before the cache write, so that an answer that is not a picture is
        // never stored under the name.
        if (!result.success || !result.picture || result.picture->Empty()) {
          engine::Log::Warn("image download failed... {} ({})", url, result.error);
          Finish(done, Outcome::Failed);
          return;
        }
        node->AddImage().texture = TextureOf(*result.picture);
        // The received bytes are stored, not the decoded pixels, so a later Show decodes the file
        // again.
        ImageCache::CreateCache(cacheName, result.body);
        Finish(done, Outcome::Downloaded);
      });
}

}  // namespace vexilora::RemotePicture
