#pragma once

#include "engine/core/Behaviour.h"

namespace vexilora {

// the overall ranking's title plate with five faces.
class OverallRankingHeader : public engine::Behaviour {
 public:
  void OnLoad() override;
};

}  // namespace vexilora
