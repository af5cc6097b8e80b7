#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// A picture in memory, made on the main thread from decoded pixels: RGBA,
// 8 bits per channel, rows top to bottom. The window backend keeps its own
// GPU copy in `backendCache` (created on first draw, dropped with the texture).
struct Texture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
  mutable std::shared_ptr<void> backendCache;
  // Bumped by whoever changes `rgba` in place, so the backend re-uploads.
  std::uint32_t revision = 0;
};

using TextureHandle = std::shared_ptr<const Texture>;

}  // namespace engine
