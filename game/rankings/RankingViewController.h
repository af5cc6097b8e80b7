#pragma once

#include "engine/core/Behaviour.h"

namespace vexilora {

// the member election ranking (scene "Ranking").
class RankingViewController : public engine::Behaviour {
 public:
  void OnLoad() override;
};

}  // namespace vexilora
