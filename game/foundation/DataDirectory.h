#pragma once

#include <string>

namespace vexilora {

// Where the game keeps its persistent files (the key-value store, the icons,
// the analytics log): the platform's data folder (engine::Paths::DataDir),
// which the app sets from --data-dir and tests point at a fresh folder per
// case. By default $XDG_DATA_HOME/vexilora or ~/.local/share/vexilora.
class DataDirectory {
 public:
  // The directory, without a trailing "/"; created on first use.
  static std::string Get();
  static void Set(const std::string& path);
  // Back to the platform default.
  static void Reset();
};

}  // namespace vexilora
