#pragma once

#include <string>

namespace vexilora {

// Where the game keeps its persistent files (the key-value store, the icons,
// the analytics log). The app sets it from the platform's data directory at
// start (or from --data-dir); tests point it at a fresh folder per case.
// Until set, it is $XDG_DATA_HOME/vexilora or ~/.local/share/vexilora.
class DataDirectory {
 public:
  // The directory, without a trailing "/"; created on first use.
  static std::string Get();
  static void Set(const std::string& path);
  // Back to the platform default.
  static void Reset();
};

}  // namespace vexilora
