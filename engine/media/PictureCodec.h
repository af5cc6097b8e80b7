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
  // The most scans a JPEG may have. Each scan of a progressive JPEG is one
  // more pass over every block of the picture, so a small file of repeated
  // tiny scans can keep a decoder busy for minutes. Baseline pictures have
  // one scan (up to four when the components are sent apart); the
  // progressive scripts encoders write have 6 to 10 (libjpeg's standard
  // script), a little more when they are tuned for size. 64 leaves ample
  // room over every real picture while bounding a 16 MP picture's work to
  // 64 passes.
  static constexpr int MAX_JPEG_SCANS = 64;
  // A decode stops after this much time whatever it still had to do: a
  // 16 MP picture decodes in well under a second.
  static constexpr double MAX_DECODE_SECONDS = 5.0;

  // Decodes JPEG or PNG bytes (any channel layout) into RGBA; std::nullopt
  // when the bytes are not a picture that can be read, when it has more
  // than MAX_PIXELS pixels (known from its header, before any pixel memory
  // is taken), or when a JPEG has more than MAX_JPEG_SCANS scans or takes
  // longer than MAX_DECODE_SECONDS.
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
