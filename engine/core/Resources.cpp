/*
 * Turns resource names into paths under two static roots, and reads text files and PNG sizes.
 * Names pass through Under, which checks them before joining, so the path methods share one rule.
 * SpriteSize builds on SpritePath and PngSize and remembers its successes until the generated root
 * is set again or Reset runs.
 */
#include "engine/core/Resources.h"

#include <fstream>
#include <map>
#include <sstream>

namespace engine {

namespace {

struct Roots {
  std::filesystem::path assets{"assets"};
  std::filesystem::path generated{"build/assets"};
  std::map<std::string, std::optional<Vec2>> spriteSizes;
};

Roots& Get() {
  static Roots roots;
  return roots;
}

std::filesystem::path Under(const std::filesystem::path& dir, const std::string& name, const char* ext) {
  // An unsafe name gives an unusual path inside the folder, not an error, so callers handle it
  // like a missing file.
  if (!Resources::IsSafeName(name)) return dir / "\x01invalid-name";
  // The extension is appended to the text, so dots in a name survive: "a.b" becomes "a.b.png".
  return dir / (name + ext);
}

}  // namespace

void Resources::SetAssetsRoot(std::filesystem::path dir) { Get().assets = std::move(dir); }
void Resources::SetGeneratedRoot(std::filesystem::path dir) {
  Get().generated = std::move(dir);
  // Sizes are keyed by name alone, so those measured under the previous root would be served for
  // the new one.
  Get().spriteSizes.clear();
}
const std::filesystem::path& Resources::AssetsRoot() { return Get().assets; }
const std::filesystem::path& Resources::GeneratedRoot() { return Get().generated; }

bool Resources::IsSafeName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return false;
  std::size_t start = 0;
  // The <= lets the empty part after a trailing slash be checked: for "a/" start becomes 2, equal
  // to the size, and the empty part is rejected.
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

std::filesystem::path Resources::SpritePath(const std::string& name) {
  return Under(Get().generated / "sprites", name, ".png");
}
std::filesystem::path Resources::SoundPath(const std::string& name) {
  return Under(Get().generated / "sounds", name, ".wav");
}
std::filesystem::path Resources::MusicPath(const std::string& name) {
  return Under(Get().generated / "music", name, ".wav");
}
std::filesystem::path Resources::LayoutPath(LayoutKind kind, const std::string& name) {
  auto dir = Get().assets / "layouts" / (kind == LayoutKind::Scene ? "scenes" : "templates");
  return Under(dir, name, ".json");
}
std::filesystem::path Resources::TextPath(const std::string& name) {
  return Under(Get().assets / "text", name, ".txt");
}

std::string Resources::TextResource(const std::string& name) {
  std::ifstream in(TextPath(name), std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::optional<Vec2> Resources::PngSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24];
  // These 24 bytes hold the signature, the first chunk's length and type, then width at 16 and
  // height at 20. A shorter file fails the read.
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (int i = 0; i < 8; ++i)
    if (h[i] != sig[i]) return std::nullopt;
  if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return std::nullopt;
  // PNG stores integers high byte first: 00 00 02 EE gives 2 * 256 + 238 = 750.
  auto be32 = [&](int at) {
    return (std::uint32_t(h[at]) << 24) | (std::uint32_t(h[at + 1]) << 16) | (std::uint32_t(h[at + 2]) << 8) |
           std::uint32_t(h[at + 3]);
  };
  return Vec2{static_cast<float>(be32(16)), static_cast<float>(be32(20))};
}

std::optional<Vec2> Resources::SpriteSize(const std::string& name) {
  auto& cache = Get().spriteSizes;
  auto it = cache.find(name);
  // A hit does not touch the disk, so a sprite rewritten in place keeps its earlier size until the
  // cache is cleared.
  if (it != cache.end()) return it->second;
  auto size = PngSize(SpritePath(name));
  if (size) cache[name] = size;  // a missing sprite may still be generated
  return size;
}

void Resources::Reset() {
  auto& r = Get();
  r.assets = "assets";
  r.generated = "build/assets";
  r.spriteSizes.clear();
}

}  // namespace engine
