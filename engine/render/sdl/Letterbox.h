#pragma once

#include "engine/core/Geometry.h"

namespace engine {

// How the 750 x 1334 canvas sits in a window: scaled uniformly to fit the
// drawable (in pixels) and centred, with bars on the two remaining sides.
// Window events come in window points; on high-DPI screens the drawable has
// more pixels than the window has points, which `pointsToPixels` accounts for.
struct Letterbox {
  float scale = 1.0f;          // drawable pixels per canvas unit
  float offsetX = 0.0f;        // drawable pixels left of the canvas
  float offsetY = 0.0f;        // drawable pixels above the canvas
  float pointsToPixelsX = 1.0f;
  float pointsToPixelsY = 1.0f;

  // The fit of the canvas into a drawable of `pixelW` x `pixelH`; the window
  // is `pointW` x `pointH` points (0: the same as the drawable).
  static Letterbox Fit(int pixelW, int pixelH, int pointW = 0, int pointH = 0);

  // A point in window points to canvas units (outside the canvas maps to
  // coordinates outside 0..750 x 0..1334).
  Vec2 WindowToCanvas(Vec2 windowPoint) const;
  // A canvas point to drawable pixels.
  Vec2 CanvasToPixels(Vec2 canvasPoint) const;
  // The canvas's area in drawable pixels.
  Rect CanvasArea() const;
  bool InsideCanvas(Vec2 windowPoint) const;
};

}  // namespace engine
