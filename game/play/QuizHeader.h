#pragma once

#include "engine/core/Behaviour.h"
#include "game/play/PlayModel.h"

namespace engine {
class Text;
}

namespace vexilora {

// The running totals of the play on the quiz screen: points, excellent
// answers and the current combo. Parts (props may name other paths):
// "Points/PointText", "Excellent/ExcellentText", "Combo/ComboText".
class QuizHeader : public engine::Behaviour {
 public:
  engine::Text* pointText = nullptr;
  engine::Text* excellentText = nullptr;
  engine::Text* comboText = nullptr;
  PlayModel playModel;

  void OnLoad() override;

  // Points, excellent count, and the combo when it is above 1 (else 0).
  void UpdateParams();
};

}  // namespace vexilora
