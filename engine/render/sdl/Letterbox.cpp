/*
 * Fit derives one scale and two bar offsets from the window's size, and the other methods use them
 * to map points between window, canvas and drawable.
 */
#include "engine/render/sdl/Letterbox.h"

#include <algorithm>

namespace engine {

Letterbox Letterbox::Fit(int pixelW, int pixelH, int pointW, int pointH) {
  Letterbox l;
  // An empty drawable keeps the default scale of 1, so WindowToCanvas never divides by zero.
  if (pixelW <= 0 || pixelH <= 0) return l;
  // The tighter axis decides: 1500 x 1334 pixels gives min(2, 1) = 1, leaving bars 375 wide.
  l.scale = std::min(static_cast<float>(pixelW) / kCanvasWidth, static_cast<float>(pixelH) / kCanvasHeight);
  l.offsetX = (static_cast<float>(pixelW) - kCanvasWidth * l.scale) * 0.5f;
  l.offsetY = (static_cast<float>(pixelH) - kCanvasHeight * l.scale) * 0.5f;
  if (pointW > 0 && pointH > 0) {
    l.pointsToPixelsX = static_cast<float>(pixelW) / static_cast<float>(pointW);
    l.pointsToPixelsY = static_cast<float>(pixelH) / static_cast<float>(pointH);
  }
  return l;
}

Vec2 Letterbox::WindowToCanvas(Vec2 p) const {
  // Offsets are in pixels, so points are converted before subtracting.
  float px = p.x * pointsToPixelsX;
  float py = p.y * pointsToPixelsY;
  return {(px - offsetX) / scale, (py - offsetY) / scale};
}

Vec2 Letterbox::CanvasToPixels(Vec2 p) const { return {offsetX + p.x * scale, offsetY + p.y * scale}; }

Rect Letterbox::CanvasArea() const { return {offsetX, offsetY, kCanvasWidth * scale, kCanvasHeight * scale}; }

bool Letterbox::InsideCanvas(Vec2 windowPoint) const {
  Vec2 c = WindowToCanvas(windowPoint);
  // The right and bottom edges are outside: x = 750 fails.
  return c.x >= 0 && c.y >= 0 && c.x < kCanvasWidth && c.y < kCanvasHeight;
}

}  // namespace engine
