#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Tween.h"

namespace engine {
class Node;
}

namespace vexilora {

// The life marks of the quiz bar: the children "Life1" … "Life3", each
// pulsing to 1.1 times its size and back over 2/3 second, for ever. The
// quiz screen shows a mark as lost (its "lostSprite", prop, default
// "quiz/life_empty") once fewer lives are left than its number.
class LifesView : public engine::Behaviour {
 public:
  static constexpr int LIFE_OBJ_NUM = 3;
  static constexpr float PULSE_SCALE = 1.1f;

  std::vector<engine::Node*> lifeObjs;

  void OnLoad() override;
  void OnStart() override;
  void OnDestroy() override;

  // Mark i is shown as held while i < lifeNum.
  void UpdateLifes(int lifeNum);

 private:
  std::vector<engine::Tween> mPulses;
  std::vector<std::string> mHeldSprites;
  std::string mLostSprite = "quiz/life_empty";
};

}  // namespace vexilora
