#pragma once

#include <functional>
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
  // Back to the platform default; also forgets any save failure.
  static void Reset();

  // Whether the folder takes new files now (it is created when missing).
  // Brings SavesFailing() up to date.
  static bool CheckWritable();
  // True from a failed save (or check) until a save or check succeeds: while
  // it holds, nothing the player earns can be kept.
  static bool SavesFailing();
  // Every save into the folder reports whether it landed.
  static void NoteSave(bool saved);
  // Runs each time saves start failing (on the thread that noted it).
  static void SetOnSavesFailing(std::function<void()> fn);
};

}  // namespace vexilora
