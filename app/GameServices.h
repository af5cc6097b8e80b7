#pragma once

#include <memory>

#include "app/AppOptions.h"

namespace vexilora {

namespace backend {
class Server;
}

// What the game needs around it before its first scene: folders, network
// mode, the video client's switch, and the game server. Without --server the
// reference server runs in this process on loopback, with its data under the
// game's data folder, so a new player can play at once.
class GameServices {
 public:
  // Throws std::runtime_error when the embedded server cannot start.
  explicit GameServices(const AppOptions& options);
  ~GameServices();
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

 private:
  std::unique_ptr<backend::Server> mEmbedded;
};

}  // namespace vexilora
