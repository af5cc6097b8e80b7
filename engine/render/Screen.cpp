/*
 * Holds one process-wide size that starts as the reference canvas; SetSize ignores sizes whose
 * sides are not both positive.
 */
#include "engine/render/Screen.h"

namespace engine {

namespace {
Vec2& Current() {
  static Vec2 size{kCanvasWidth, kCanvasHeight};
  return size;
}
}  // namespace

Vec2 Screen::Size() { return Current(); }

void Screen::SetSize(Vec2 pixels) {
  if (pixels.x > 0 && pixels.y > 0) Current() = pixels;
}

void Screen::Reset() { Current() = Vec2{kCanvasWidth, kCanvasHeight}; }

}  // namespace engine
