#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Geometry.h"

namespace vexilora {

// Sizes its widget, when its screen starts, so that a background picture
// drawn for the 750 x 1334 reference canvas covers the screen without
// distortion: as tall as the canvas and wider on screens wider than the
// reference shape, as wide as the canvas and taller on narrower ones.
class BgImage : public engine::Behaviour {
 public:
  // Height / width of the reference canvas, 1334 / 750.
  static constexpr float REFERENCE_RATIO = 1.7786666f;

  void OnStart() override;

  // The widget size for a screen of `screenWidth` x `screenHeight` pixels.
  static engine::Vec2 CoverSize(float screenWidth, float screenHeight);
};

}  // namespace vexilora
