/*
 * Keeps the life marks in step with the lives left: OnLoad collects them with their held pictures,
 * OnStart starts the pulses and UpdateLifes swaps the pictures.
 */
#include "game/play/LifesView.h"

#include <string>

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "game/ui/Anime.h"

namespace vexilora {

void LifesView::OnLoad() {
  lifeObjs.clear();
  mHeldSprites.clear();
  for (int i = 1; i <= LIFE_OBJ_NUM; ++i) {
    engine::Node* life = node().Find("Life" + std::to_string(i));
    // A missing mark is stored as null so that index i still means "Life" i + 1 in both lists.
    lifeObjs.push_back(life);
    mHeldSprites.push_back(life && life->image() ? life->image()->sprite : std::string());
  }
  if (props().is_object()) {
    auto it = props().find("lostSprite");
    if (it != props().end() && it->is_string()) mLostSprite = it->get<std::string>();
  }
}

void LifesView::OnStart() {
  for (engine::Node* life : lifeObjs) {
    if (!life) continue;
    mPulses.push_back(engine::Tweens::Scale(*life, PULSE_SCALE, Anime::doubleDuration)
                          .SetEase(engine::Ease::Linear)
                          .SetLoops(-1, engine::LoopType::Yoyo)
                          .SetOwner(Token()));
  }
}

void LifesView::OnDestroy() {
  for (auto& pulse : mPulses) pulse.Kill();
  mPulses.clear();
}

void LifesView::UpdateLifes(int lifeNum) {
  for (std::size_t i = 0; i < lifeObjs.size(); ++i) {
    engine::Node* life = lifeObjs[i];
    if (!life || !life->image()) continue;
    // With 5 or 3 lives all three marks look held; 2 lives turn "Life3" to the lost picture.
    life->image()->sprite = static_cast<int>(i) < lifeNum ? mHeldSprites[i] : mLostSprite;
  }
}

}  // namespace vexilora
