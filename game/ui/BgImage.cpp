/*
 * Picks the smallest size that has the screen's own proportions and is no smaller than the canvas
 * on either side, and applies it once, at start.
 */
#include "game/ui/BgImage.h"

#include "engine/core/Node.h"
#include "engine/render/Screen.h"

namespace vexilora {

engine::Vec2 BgImage::CoverSize(float screenWidth, float screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return {engine::kCanvasWidth, engine::kCanvasHeight};
  const float a = screenHeight / screenWidth;
  // A 1536 x 2048 screen has a = 1.333 and gives 1000.5 x 1334; a 1080 x 2340 one has a = 2.167
  // and gives 750 x 1625.
  if (a < REFERENCE_RATIO) return {1334.0f / a, 1334.0f};
  return {750.0f, a * 1334.0f / REFERENCE_RATIO};
}

void BgImage::OnStart() {
  engine::Vec2 screen = engine::Screen::Size();
  node().SetSize(CoverSize(screen.x, screen.y));
}

}  // namespace vexilora
