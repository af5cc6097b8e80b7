#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/Texture.h"
#include "engine/media/Picture.h"

namespace vexilora {

// The pictures of one play: every picture the drawn play needs is downloaded
// from the image store at once before the quiz screen opens, and kept by
// image key for the rest of the play.
class QuizImages {
 public:
  static constexpr double DEFAULT_TIME_OUT = 20.0;

  explicit QuizImages(double timeOutSeconds = DEFAULT_TIME_OUT) : timeOut(timeOutSeconds) {}
  // Downloads under way answer to this object.
  QuizImages(const QuizImages&) = delete;
  QuizImages& operator=(const QuizImages&) = delete;

  // Exactly one of the two runs after each Load (an absent one is skipped).
  std::function<void()> onLoaded;
  std::function<void()> onFailed;
  // Seconds each picture may take.
  double timeOut;

  // The loaded pictures by image key, shared by every instance.
  static inline std::map<std::string, engine::TextureHandle> textures;

  // Clears `textures` and downloads the picture of every key, all at the same
  // time. When every one arrived they are stored under their keys (a repeated
  // key keeps the later picture) and onLoaded runs; with no keys it runs at
  // once. When any download fails, is not a picture or takes longer than
  // timeOut, onFailed runs once and the other results are ignored. A new Load
  // makes the results of an earlier one count for nothing.
  void Load(const std::vector<std::string>& imageKeys);

  // Drops the load under way: neither callback runs for it any more.
  void Cancel();

  // One download of the picture of `imageKey` from the image store, limited
  // to timeOut seconds; `done` gets the picture, or null on any failure.
  void GetTextureWWW(const std::string& imageKey,
                     std::function<void(engine::TextureHandle)> done) const;

  // The address of a quiz picture: the image-store base URL, then
  // "vexilora/photos/" + key + ".jpg".
  static std::string ImageUrl(const std::string& imageKey);
  // The loaded picture of the key, or null.
  static engine::TextureHandle GetTexture(const std::string& imageKey);

  // Makes a texture of picture file bytes (JPEG or PNG); null when they are
  // not a readable picture.
  static engine::TextureHandle DecodeTexture(const std::vector<std::uint8_t>& bytes);
  // Makes a texture of a decoded picture, taking its pixels; null when empty.
  static engine::TextureHandle TextureOf(engine::Picture&& picture);

 private:
  struct LoadState;
  std::shared_ptr<LoadState> mLoad;
  engine::Lifetime mLifetime;
};

// Back to the start of the process: no pictures, and the catalogue's loader
// without callbacks or a load under way (tests, a reset of the game).
void ResetQuizImageState();

}  // namespace vexilora
