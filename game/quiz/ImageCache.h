#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexilora {

// A small file cache of downloaded pictures (member faces of the overall
// rankings, other players' icons) in the folder "image_cache" of the
// platform's temporary-cache path (engine::Paths::CacheDir, which --cache-dir
// sets).
//
// Entries are named by the caller after names the server sent (a person's
// name, an image name). Such a name never becomes a path of its own: every
// operation maps it to one file name inside the folder (SafeFileName), so a
// name holding "/", "\", ".." or control characters cannot reach outside the
// folder or collide with another name.
class ImageCache {
 public:
  // The cache folder, without a trailing "/".
  static std::string CacheDirectory();

  static bool HasCache(const std::string& fileName);
  // The path the entry of `fileName` has (or would have) in the folder.
  static std::string GetCacheFilePath(const std::string& fileName);
  // Creates the folder when missing and writes `bytes` as the entry,
  // replacing an older one. The bytes go to a temporary file that is renamed
  // into place, so a reader never finds half a picture. False when the entry
  // could not be written (logged); the cache is then left as it was.
  static bool CreateCache(const std::string& fileName, const std::vector<std::uint8_t>& bytes);
  static bool CreateCache(const std::string& fileName, const std::string& bytes);
  // Deletes the folder with its contents, if present.
  static void ClearCache();
  static void CreateCacheDirectory();

  // The file name an entry name is stored under: the name's bytes with "%",
  // "/", "\", control characters (0x00–0x1F, 0x7F), a leading "." and every
  // "." that follows another "." written as "%" and two upper-case hex
  // digits. Distinct names give distinct file names; the empty name is "%",
  // which no other name gives.
  static std::string SafeFileName(const std::string& fileName);
};

}  // namespace vexilora
