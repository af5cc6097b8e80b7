#pragma once

#include "engine/core/Behaviour.h"

namespace vexilora {

// the member election history (scene "RankingHistory").
class RankingHistoryViewController : public engine::Behaviour {
 public:
  void OnLoad() override;
};

}  // namespace vexilora
