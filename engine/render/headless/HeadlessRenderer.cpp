/*
 * Fulfils the Renderer interface without a window: drawing does nothing, screenshots report
 * failure through `error`, and text measurements are estimates.
 */
#include "engine/render/headless/HeadlessRenderer.h"

namespace engine {

void HeadlessRenderer::Draw(Node&) {}

bool HeadlessRenderer::Screenshot(Node&, const std::filesystem::path&, std::string& error) {
  error = "the screenshot needs the window backend";
  return false;
}

TextMetrics HeadlessRenderer::MeasureText(const Text& text, float wrapWidth) {
  return Text::EstimateMetrics(text, wrapWidth);
}

}  // namespace engine
