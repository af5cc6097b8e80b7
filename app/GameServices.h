#pragma once

#include <filesystem>
#include <memory>

#include "app/AppOptions.h"

namespace vexilora {

namespace backend {
class Server;
}

// What the game needs around it before its first scene: folders, network
// mode, the video client's switch, and the game server. Without --server the
// reference server runs in this process on loopback, with its data under the
// game's data folder, so a new player can play at once. When that folder
// cannot be written the game still starts: the player is told (naming the
// folder) and plays stay closed, since nothing they earn could be kept.
class GameServices {
 public:
  // Throws std::runtime_error when the embedded server cannot start.
  explicit GameServices(const AppOptions& options);
  ~GameServices();
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

 private:
  void RemoveScratchServerDir();

  std::unique_ptr<backend::Server> mEmbedded;
  // The embedded server's folder for this launch only, when the data folder
  // cannot be written; removed at exit.
  std::filesystem::path mScratchServerDir;
};

}  // namespace vexilora
