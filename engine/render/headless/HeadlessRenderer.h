#pragma once

#include "engine/render/Renderer.h"

namespace engine {

// Draws nothing. Text is measured with the engine's estimate; screenshots
// need the window backend.
class HeadlessRenderer : public Renderer {
 public:
  void Draw(Node& root) override;
  bool Screenshot(Node& root, const std::filesystem::path& file, std::string& error) override;
  TextMetrics MeasureText(const Text& text, float wrapWidth) override;
};

}  // namespace engine
