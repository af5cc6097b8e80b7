#pragma once

#include "engine/core/Geometry.h"

namespace engine {

// The size of the device screen in pixels, as a phone reports it. The window
// backend sets it to the window's drawable size; without a window it is the
// reference canvas (750 x 1334). Layout helpers that fit pictures to the
// screen's shape read it.
class Screen {
 public:
  static Vec2 Size();
  static void SetSize(Vec2 pixels);
  // Back to the reference canvas size.
  static void Reset();
};

}  // namespace engine
