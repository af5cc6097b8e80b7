/*
 * Stores pictures as single files in one folder, with every path built by GetCacheFilePath from an
 * escaped name. Both CreateCache overloads end in CreateEntry, which makes the folder, writes a
 * temporary file and renames it over the entry. File system failures are mostly logged and
 * reported through return values, using the error_code overloads instead of exceptions.
 */
#include "game/quiz/ImageCache.h"

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

namespace vexilora {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCacheFolderName = "image_cache";

// Writes the high four bits, then the low four: "/" is 0x2F and becomes "%2F".
void AppendEscaped(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

// Flushes before testing the stream, because a full disk may show only when the buffered bytes are
// written out.
bool WriteFile(const fs::path& path, const char* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(data, static_cast<std::streamsize>(size));
  out.flush();
  return static_cast<bool>(out);
}

bool CreateEntry(const std::string& fileName, const char* data, std::size_t size) {
  ImageCache::CreateCacheDirectory();
  const fs::path target = ImageCache::GetCacheFilePath(fileName);
  // Escaped names never start with ".", so the temporary file cannot be
  // mistaken for an entry.
  static int counter = 0;
  // The temporary file lies in the cache folder itself, so the rename stays within one directory.
  // The counter gives each call its own name.
  const fs::path temp = fs::path(ImageCache::CacheDirectory()) /
                        (".writing-" + std::to_string(++counter));
  std::error_code ec;
  if (!WriteFile(temp, data, size)) {
    fs::remove(temp, ec);
    engine::Log::Error("ImageCache: cannot write \"{}\"", target.string());
    return false;
  }
  fs::rename(temp, target, ec);
  if (ec) {
    engine::Log::Error("ImageCache: cannot store \"{}\": {}", target.string(), ec.message());
    // Comes after the log line because remove overwrites ec and would lose the reason the rename
    // failed.
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace

// Escaping "%" too keeps names distinct: "/" gives "%2F", while a literal "%2F" gives "%252F". As
// another example, "..a/b" becomes "%2E%2Ea%2Fb".
std::string ImageCache::SafeFileName(const std::string& fileName) {
  if (fileName.empty()) return "%";
  std::string out;
  out.reserve(fileName.size());
  for (std::size_t i = 0; i < fileName.size(); ++i) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and pass for control
    // characters.
    const auto c = static_cast<unsigned char>(fileName[i]);
    const bool control = c < 0x20 || c == 0x7F;
    const bool dot = c == '.' && (i == 0 || fileName[i - 1] == '.');
    if (control || dot || c == '%' || c == '/' || c == '\\')
      AppendEscaped(out, c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

std::string ImageCache::CacheDirectory() {
  return (fs::path(engine::Paths::CacheDir()) / kCacheFolderName).string();
}

// A directory of that name or a failed lookup counts as no cache.
bool ImageCache::HasCache(const std::string& fileName) {
  std::error_code ec;
  return fs::is_regular_file(GetCacheFilePath(fileName), ec);
}

std::string ImageCache::GetCacheFilePath(const std::string& fileName) {
  return CacheDirectory() + "/" + SafeFileName(fileName);
}

bool ImageCache::CreateCache(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
  return CreateEntry(fileName, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool ImageCache::CreateCache(const std::string& fileName, const std::string& bytes) {
  return CreateEntry(fileName, bytes.data(), bytes.size());
}

// The folder goes too; the next CreateEntry makes it again.
void ImageCache::ClearCache() {
  std::error_code ec;
  const std::string dir = CacheDirectory();
  if (!fs::exists(dir, ec)) return;
  fs::remove_all(dir, ec);
  if (ec) engine::Log::Error("ImageCache: cannot clear \"{}\": {}", dir, ec.message());
}

// An existing folder is no error. A failure is only logged here and shows up in CreateEntry when
// the write fails.
void ImageCache::CreateCacheDirectory() {
  std::error_code ec;
  fs::create_directories(CacheDirectory(), ec);
  if (ec) engine::Log::Error("ImageCache: cannot create \"{}\": {}", CacheDirectory(), ec.message());
}

}  // namespace vexilora
