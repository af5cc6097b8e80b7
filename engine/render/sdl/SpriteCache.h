#pragma once

// The decoded form of a sprite that the build writes beside its PNG
// (NAME.rgba next to NAME.png): a header naming the PNG it was made from, by
// size and modification time, then the pixels as RGBA rows. The game reads it
// instead of decoding the PNG, which stays the source: a PNG that changed
// after its decoded form was made no longer matches it, and is decoded.
// Header-only, shared by the build's tool and the painter.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace engine::sprite_cache {

inline constexpr char kMagic[8] = {'V', 'E', 'X', 'R', 'G', 'B', 'A', '1'};

struct Header {
  char magic[8];
  std::uint32_t width;
  std::uint32_t height;
  std::uint64_t pngBytes;
  std::int64_t pngModified;  // nanoseconds since the epoch
};
static_assert(sizeof(Header) == 32);

// Where the decoded form of the sprite file `png` lives.
inline std::filesystem::path PathFor(const std::filesystem::path& png) {
  std::filesystem::path p = png;
  return p.replace_extension(".rgba");
}

// The size and modification time of `png`, as a header records them; false
// when it cannot be read.
inline bool Identify(const std::filesystem::path& png, std::uint64_t& bytes, std::int64_t& modified) {
  struct stat st;
  if (::stat(png.c_str(), &st) != 0) return false;
  bytes = static_cast<std::uint64_t>(st.st_size);
  modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

struct FreeDeleter {
  void operator()(std::uint8_t* p) const { std::free(p); }
};

// The pixels of `png` from its decoded form (malloc'd, w * h * 4 bytes), or
// null when there is none or it was not made from this very file.
inline std::unique_ptr<std::uint8_t, FreeDeleter> Read(const std::filesystem::path& png, int& width, int& height) {
  std::uint64_t bytes = 0;
  std::int64_t modified = 0;
  if (!Identify(png, bytes, modified)) return nullptr;
  std::FILE* f = std::fopen(PathFor(png).c_str(), "rb");
  if (!f) return nullptr;
  Header h{};
  std::unique_ptr<std::uint8_t, FreeDeleter> pixels;
  if (std::fread(&h, sizeof h, 1, f) == 1 && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 &&
      h.pngBytes == bytes && h.pngModified == modified && h.width > 0 && h.height > 0 && h.width <= 16384 &&
      h.height <= 16384) {
    const std::size_t size = static_cast<std::size_t>(h.width) * h.height * 4;
    pixels.reset(static_cast<std::uint8_t*>(std::malloc(size)));
    // One byte more is asked for than there should be: a longer file is not
    // this one's either.
    std::uint8_t extra = 0;
    if (!pixels || std::fread(pixels.get(), 1, size, f) != size || std::fread(&extra, 1, 1, f) != 0) pixels.reset();
  }
  std::fclose(f);
  if (pixels) {
    width = static_cast<int>(h.width);
    height = static_cast<int>(h.height);
  }
  return pixels;
}

// Writes the decoded form of `png`, whose pixels are `rgba`; false with
// `error` set when it cannot. Written whole to a temporary file first, so
// that a reader never meets half of one.
inline bool Write(const std::filesystem::path& png, const std::uint8_t* rgba, int width, int height,
                  std::string& error) {
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.width = static_cast<std::uint32_t>(width);
  h.height = static_cast<std::uint32_t>(height);
  if (!Identify(png, h.pngBytes, h.pngModified)) {
    error = "cannot read " + png.string();
    return false;
  }
  const std::filesystem::path out = PathFor(png);
  const std::filesystem::path temporary = out.string() + ".part";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) {
    error = "cannot write " + temporary.string();
    return false;
  }
  const std::size_t size = static_cast<std::size_t>(width) * height * 4;
  const bool written = std::fwrite(&h, sizeof h, 1, f) == 1 && std::fwrite(rgba, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) {
    std::remove(temporary.c_str());
    error = "cannot write " + temporary.string();
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, out, ec);
  if (ec) {
    std::remove(temporary.c_str());
    error = "cannot write " + out.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace engine::sprite_cache
