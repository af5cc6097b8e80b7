#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Tween.h"

namespace vexilora {

// A decoration that slides across the screen from right to left without
// end: from local x 870 to -870 in 16.67 seconds, then again from 870.
class BoardAnimation : public engine::Behaviour {
 public:
  static constexpr float startPosX = 870.0f;
  static constexpr float endPosX = -870.0f;
  static constexpr double DURATION = 16.666666;

  void OnLoad() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  engine::Tween mMove;
};

}  // namespace vexilora
