#pragma once

#include <string>

#include "app/AppOptions.h"

namespace engine {
class WindowRenderer;
}

namespace vexilora {

// What the game needs around it on every platform, before and after its game
// server is known: folders, network mode, the video client's switch, the
// server's addresses and the notice of failing saves.
class GameEnvironment {
 public:
  // The engine's side: the asset folders, the clock (virtual time for a
  // headless run), the random seed, and every behaviour the layouts name.
  static void SetUpEngine(const AppOptions& options);
  // The game in `window`: drawn through it, its sound player on the sound
  // card, photos from the platform's picker, and the first scene loaded.
  // False, with the reason on standard error, when that scene cannot load.
  static bool StartInWindow(engine::WindowRenderer& window, const AppOptions& options);

  // Logging, the data and cache folders (a save cut short by a kill is
  // cleared away), the network mode and the video switch. Returns whether
  // the data folder can be written; when it cannot, that is logged, and the
  // player will be told once Connect has run.
  static bool Prepare(const AppOptions& options);
  // The game server at `serverUrl` (its trailing "/" dropped) and its image
  // store at `imagesUrl` ("/images/" under the server when empty), unless
  // --images names another; then failing saves start showing their notice.
  static void Connect(const std::string& serverUrl, const std::string& imagesUrl, const AppOptions& options);
};

}  // namespace vexilora
