#pragma once

#include "engine/core/Behaviour.h"

namespace vexilora {

// the player ranking (scene "UserRanking").
class UserRankingViewController : public engine::Behaviour {
 public:
  void OnLoad() override;
};

}  // namespace vexilora
