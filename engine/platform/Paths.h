#pragma once

#include <string>

namespace engine {

// The folders the game keeps its files in. Paths are returned without a
// trailing "/".
class Paths {
 public:
  // Persistent data: $XDG_DATA_HOME/vexilora, else ~/.local/share/vexilora,
  // unless set by SetDataDir (--data-dir). Created when asked for.
  static std::string DataDir();
  // Temporary cache: $XDG_CACHE_HOME/vexilora, else ~/.cache/vexilora,
  // unless set by SetCacheDir (--cache-dir). Created when asked for.
  static std::string CacheDir();
  // Where the photo picker starts: the XDG pictures folder ($XDG_PICTURES_DIR,
  // or the entry in ~/.config/user-dirs.dirs), else ~/Pictures. Not created.
  static std::string PicturesDir();

  static void SetDataDir(const std::string& path);
  static void SetCacheDir(const std::string& path);
  // Forgets both overrides (tests).
  static void Reset();

  // The user's home folder: $HOME, else the password database's entry.
  static std::string HomeDir();
};

}  // namespace engine
