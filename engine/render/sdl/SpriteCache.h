#pragma once

// The decoded form of a sprite that the build writes beside its PNG
// (NAME.bgra next to NAME.png): a header naming the PNG it was made from, by
// size and modification time, then the pixels as rows of BGRA bytes, the
// order of the painter's textures. The game maps it instead of decoding the
// PNG (no decoding, and no fresh memory to fill), which stays the source: a
// PNG that changed after its decoded form was made no longer matches it, and
// is decoded. Header-only, shared by the build's tool and the painter.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::sprite_cache {

inline constexpr char kMagic[8] = {'V', 'E', 'X', 'B', 'G', 'R', 'A', '1'};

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
  return p.replace_extension(".bgra");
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

// A decoded form mapped read-only; the pixels stay while it is held.
struct Mapped {
  int width = 0;
  int height = 0;
  const std::uint8_t* bgra = nullptr;  // width * height * 4 bytes
  std::shared_ptr<const void> mapping;
  std::size_t length = 0;  // of the mapping

  // Lets the pages read so far go from the process's memory; the pixels
  // stay readable, from the system's file cache, when next touched.
  void Unload() const {
    if (mapping) ::madvise(const_cast<void*>(mapping.get()), length, MADV_DONTNEED);
  }
};

// The decoded form of `png`, or nothing (a null mapping) when there is none,
// it is not whole, or it was not made from this very file.
inline Mapped Map(const std::filesystem::path& png) {
  std::uint64_t bytes = 0;
  std::int64_t modified = 0;
  if (!Identify(png, bytes, modified)) return {};
  const int fd = ::open(PathFor(png).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st;
  Header h{};
  Mapped out;
  if (::fstat(fd, &st) == 0 && ::pread(fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h) &&
      std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.pngBytes == bytes && h.pngModified == modified &&
      h.width > 0 && h.height > 0 && h.width <= 16384 && h.height <= 16384 &&
      static_cast<std::uint64_t>(st.st_size) == sizeof h + std::uint64_t{h.width} * h.height * 4) {
    const auto length = static_cast<std::size_t>(st.st_size);
    void* base = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    if (base != MAP_FAILED) {
      out.width = static_cast<int>(h.width);
      out.height = static_cast<int>(h.height);
      out.bgra = static_cast<const std::uint8_t*>(base) + sizeof h;
      out.mapping = std::shared_ptr<const void>(base, [length](const void* p) { ::munmap(const_cast<void*>(p), length); });
      out.length = length;
    }
  }
  ::close(fd);
  return out;
}

// Writes the decoded form of `png`, whose pixels are `rgba` (RGBA rows);
// false with `error` set when it cannot. Written whole to a temporary file
// first, so that a reader never meets half of one.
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
  const std::size_t size = static_cast<std::size_t>(width) * height * 4;
  std::vector<std::uint8_t> bgra(rgba, rgba + size);
  for (std::size_t i = 0; i < size; i += 4) std::swap(bgra[i], bgra[i + 2]);
  const std::filesystem::path out = PathFor(png);
  const std::filesystem::path temporary = out.string() + ".part";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) {
    error = "cannot write " + temporary.string();
    return false;
  }
  const bool written = std::fwrite(&h, sizeof h, 1, f) == 1 && std::fwrite(bgra.data(), 1, size, f) == size;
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
