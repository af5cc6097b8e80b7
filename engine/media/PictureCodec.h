#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/media/Picture.h"

namespace engine {

// Reading and writing picture files in memory. Every function may be called
// from any thread.
class PictureCodec {
 public:
  // The most pixels a decoded picture may have (4096 x 4096, 64 MB of RGBA).
  // A small file can declare a huge picture; its size is read from the
  // header and the pixels are never allocated.
  static constexpr long long MAX_PIXELS = 4096LL * 4096LL;

  // Decodes JPEG or PNG bytes (any channel layout) into RGBA; std::nullopt
  // when the bytes are not a picture that can be read, or when it has more
  // than MAX_PIXELS pixels.
  static std::optional<Picture> Decode(std::span<const std::uint8_t> bytes);
  static std::optional<Picture> Decode(const std::string& bytes);
  // Width and height without decoding the pixels.
  static std::optional<std::pair<int, int>> Size(std::span<const std::uint8_t> bytes);

  // Baseline JPEG of the colour channels (alpha is dropped) at `quality`
  // 1 ... 100. Empty for an empty picture.
  static std::vector<std::uint8_t> EncodeJpeg(const Picture& picture, int quality = 75);
  // PNG with alpha. Empty for an empty picture.
  static std::vector<std::uint8_t> EncodePng(const Picture& picture);
};

}  // namespace engine
