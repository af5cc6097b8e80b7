#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Components.h"

namespace engine {

class Node;

// What the frame loop needs from a drawing backend.
class Renderer {
 public:
  virtual ~Renderer() = default;

  // Draws the active tree under `root` back to front (the world: the scene's
  // canvas, then the persistent nodes).
  virtual void Draw(Node& root) = 0;
  // Draws the tree into a PNG at `file`; false with `error` set when it
  // cannot.
  virtual bool Screenshot(Node& root, const std::filesystem::path& file, std::string& error) = 0;
  // The size `text` needs when its lines break at `wrapWidth` (negative: no
  // wrapping). Also installed as Text's measuring hook.
  virtual TextMetrics MeasureText(const Text& text, float wrapWidth) = 0;
};

}  // namespace engine
