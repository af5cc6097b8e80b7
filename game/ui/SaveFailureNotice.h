#pragma once

#include <string>

namespace engine {
class Node;
}

namespace vexilora {

// What the player is told when the data folder cannot be written: the folder
// is named, and a play (whose points, coins and vote would be lost at exit)
// cannot start until saving works again. The notice is a one-button message
// over a dimmed background, drawn over every screen.
class SaveFailureNotice {
 public:
  static constexpr const char* NODE_NAME = "SaveFailureNotice";

  static std::string Message();
  // Opens the notice over `parent` (a screen's canvas).
  static engine::Node& Show(engine::Node& parent);
  // Opens it over the scene, above every other dialog, the first time saves
  // fail in this launch; later failures stay quiet.
  static void ShowOnce();
  // From now on the first failing save brings the notice up on the next
  // frame; opens it at once when saves already fail.
  static void Install();
  // Forgets that it was shown (tests).
  static void Reset();
};

}  // namespace vexilora
