#pragma once

#include "engine/core/Behaviour.h"

namespace vexilora {

// the overall election history (scene "OverallHistory").
class OverallHistoryViewController : public engine::Behaviour {
 public:
  void OnLoad() override;
};

}  // namespace vexilora
