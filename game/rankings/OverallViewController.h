#pragma once

#include "engine/core/Behaviour.h"

namespace vexilora {

// the overall ranking of one election (scene "Overall").
class OverallViewController : public engine::Behaviour {
 public:
  void OnLoad() override;
};

}  // namespace vexilora
