/*
 * Holds the rules and arithmetic of a play. The item flags are set first, since PlayStart reads
 * them for passes and lives; then Win, Lost or Pass is called once for each question, and
 * PlayFinish turns the counters into final points and the bonus. Apart from plusPoint the state is
 * static, which is why even const methods can change it.
 */
#include "game/play/PlayModel.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "game/progression/UserLevel.h"

namespace vexilora {

// An out-of-range level uses the nearest table entry: -1 reads entry 0 and 9 reads entry 6.
int PlayModel::LevelIndex() { return std::clamp(playLevel, 0, LEVEL_NUM - 1); }

bool* PlayModel::ItemFlag(int itemId) {
  switch (itemId) {
    case 0: return &isPlusPoint;
    case 1: return &isPlusCoin;
    case 2: return &isPlusExp;
    case 3: return &isPlusTime;
    case 4: return &isPlusPass;
    case 5: return &isPlusLife;
    case 6: return &isMinusAnswer;
    case 7: return &isNoAd;
    default: return nullptr;
  }
}

bool PlayModel::IsItemSelected(int itemId) const {
  const bool* flag = ItemFlag(itemId);
  return flag != nullptr && *flag;
}

void PlayModel::SetItemSelected(int itemId, bool isSelected) const {
  if (bool* flag = ItemFlag(itemId)) *flag = isSelected;
}

void PlayModel::ResetItems() const {
  for (int id = 0; id < static_cast<int>(ItemTypes::NoAD); ++id) *ItemFlag(id) = false;
}

void PlayModel::Reset() const {
  entity = PlayEntity{};
  entity.lifeNum = LIFE_NUM;
  bonus = Bonus{};
}

void PlayModel::PlayStart() const {
  entity.passNum = GetMaxPassNum();
  entity.lifeNum = GetMaxLifeNum();
}

int PlayModel::GetMaxPassNum() const {
  return PASS_NUM_OF_LEVEL[LevelIndex()] + (isPlusPass ? PLUS_PASS_NUM : 0);
}

int PlayModel::GetMaxLifeNum() const { return isPlusLife ? LIFE_NUM_PLUS : LIFE_NUM; }

void PlayModel::Win(bool isExcellent) {
  entity.correctCount += 1;
  entity.comboCount += 1;
  // The second right answer also counts the first one, so a run of 3 gives 0, 2 and then 3.
  if (entity.comboCount == 2) {
    entity.sumComboCount += 2;
  } else if (entity.comboCount > 2) {
    entity.sumComboCount += 1;
  }
  entity.maxComboCount = std::max(entity.maxComboCount, entity.comboCount);
  if (isExcellent) entity.excellentCount += 1;
  AddPoint(isExcellent);
}

void PlayModel::AddPoint(bool isExcellent) {
  // A run never exceeds the ten questions of a play; the table is read within
  // its bounds whatever the counter holds.
  const int run = std::clamp(entity.comboCount, 1, QUIZ_STEP_NUM);
  // Win has already raised comboCount: an excellent third answer in a row at level 3 gives 10 + 5
  // + 2 = 17.
  plusPoint = POINT_OF_LEVEL[LevelIndex()] + (isExcellent ? EXCELLENT_POINT : 0) +
              POINT_OF_COMBO[run - 1];
  entity.pointNum += plusPoint;
}

void PlayModel::Lost() {
  entity.lifeNum = std::max(0, entity.lifeNum - 1);
  entity.wrongCount += 1;
  entity.maxComboCount = std::max(entity.maxComboCount, entity.comboCount);
  entity.comboCount = 0;
  RemovePoint();
}

void PlayModel::RemovePoint() {
  // plusPoint keeps the full deduction even when the total stops at 0: at level 3 with 4 points it
  // is -10.
  plusPoint = -POINT_OF_LEVEL[LevelIndex()];
  entity.pointNum = std::max(0, entity.pointNum + plusPoint);
}

void PlayModel::Pass() {
  entity.passNum = std::max(0, entity.passNum - 1);
  entity.passCount += 1;
  entity.maxComboCount = std::max(entity.maxComboCount, entity.comboCount);
  entity.comboCount = 0;
}

void PlayModel::Continue() const {
  entity.passNum = GetMaxPassNum();
  entity.lifeNum = GetMaxLifeNum();
}

// Call it once per play, because it raises pointNum in place. With 80 points, user level 5 and
// PlusPoint the rate is 55 and the points become 80 * 155 / 100 = 124; ten right answers would
// double them.
void PlayModel::PlayFinish(int userLevelId) {
  pointUpRate = 0;
  // The level's share stops at the top level, so the rate and the points
  // below stay far inside int32 whatever level is passed.
  if (userLevelId >= 2) pointUpRate += std::min(userLevelId, UserLevel::MAX_USER_LEVEL);
  if (isPlusPoint) pointUpRate += PLUS_POINT_RATE;
  entity.bonusBasePoint = entity.pointNum * (pointUpRate + 100) / 100;
  entity.pointNum = entity.bonusBasePoint;
  if (entity.correctCount == QUIZ_STEP_NUM) entity.pointNum = 2 * entity.bonusBasePoint;
  CreateBonus();
}

int PlayModel::GetCorrectRate() const { return entity.correctCount * 100 / QUIZ_STEP_NUM; }

void PlayModel::CreateBonus() const {
  bonus.pointNum = entity.pointNum;
  // Experience and coins use the points before the doubling: 124 gives 248 / 3 = 82 experience,
  // and with 8 right answers the coins are about 2 to 3 times 124 + 80.
  bonus.expNum = (2 * entity.bonusBasePoint) / 3;
  if (isPlusExp) bonus.expNum *= 2;
  const float r = engine::Random::Shared().RangeF(2.0f, 3.0f);
  bonus.coinNum = static_cast<std::int32_t>(
      r * static_cast<float>(entity.bonusBasePoint + GetCorrectRate()));
  if (isPlusCoin) bonus.coinNum *= 2;
}

void PlayModel::ResetState() {
  entity = PlayEntity{};
  playLevel = 0;
  isWeekChallenge = false;
  pointUpRate = 0;
  for (int id = 0; id < ITEM_TYPE_NUM; ++id) *ItemFlag(id) = false;
  bonus = Bonus{};
}

}  // namespace vexilora
