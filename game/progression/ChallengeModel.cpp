/*
 * Binds the ladder logic to the stored daily record, which is loaded on first use and shared by
 * the instances through a static pointer. A day starts with CanReset and, if that is true,
 * ChallengeReset. After a play, ChallengeFinish tells whether the goal was met; GetBonus must then
 * come before ChallengeNext, which moves the step the reward depends on.
 */
#include "game/progression/ChallengeModel.h"

#include "game/foundation/RecordStore.h"

namespace vexilora {

const ChallengeRules& ChallengeModel::Rules() {
  // Entry 0 of the aims and titles is a filler, so that a goal value is its own index: goal 7 has
  // aim 50. The first step's reward {1, 0, 500, 1} is one heart, no gems, 500 coins and one random
  // item.
  static const ChallengeRules rules{
      STEP_NUM,
      {0, 7, 500, 5, 5, 80, 130, 50, 3000, 30, 30, 500, 1000, 15, 1, 2, 2},
      {"",
       "1プレイで7問以上正解",
       "1プレイで500コイン以上獲得",
       "1プレイで5コンボ以上達成",
       "1プレイでEXCELLENT 5回達成",
       "1プレイで経験値80以上獲得",
       "1プレイで130pt以上獲得",
       "合計正解数　{0}/50",
       "合計獲得コイン　{0}/3000",
       "合計コンボ回数　{0}/30",
       "合計EXCELLENT　{0}/30",
       "合計経験値　{0}/500",
       "合計獲得ポイント　{0}/1000",
       "合計プレイ回数　{0}/15回",
       "パーフェクトを達成　{0}/1",
       "不正解しないでクリア　{0}/2",
       "パスを使わずクリア　{0}/2",
       "獲得コイン下一桁を{0}にしてクリア",
       "獲得経験値下一桁を{0}にしてクリア",
       "獲得ポイント下一桁を{0}にしてクリア"},
      "次のチャレンジは24:00~",
      {{1, 0, 500, 1}, {1, 0, 1000, 1}, {1, 1, 1500, 0}},
      0,
  };
  return rules;
}

void ChallengeModel::Load() {
  // The record in memory wins over the stored one until Reset() drops it.
  if (entity) return;
  entity = std::make_unique<ChallengeEntity>(RecordStore::Load<ChallengeEntity>(repository, storeName));
}

void ChallengeModel::Save() { RecordStore::Save(repository, storeName, Entity()); }

ChallengeEntity& ChallengeModel::Entity() {
  if (!entity) Load();
  return *entity;
}

bool ChallengeModel::ChallengeFinish(std::int32_t correctCount, std::int32_t coinNum,
                                     std::int32_t maxComboCount, std::int32_t sumComboCount,
                                     std::int32_t excellentCount, std::int32_t expNum,
                                     std::int32_t pointNum, std::int32_t playCount,
                                     std::int32_t perfectCount, std::int32_t noWrongCount,
                                     std::int32_t noPassCount) {
  if (ChallengeLadder::IsFinished(Entity(), Rules())) return false;
  // Filled by position, so the order must match the fields of ChallengePlay; maxComboCount lands
  // in playComboCount.
  const ChallengePlay play{correctCount, coinNum,  maxComboCount, sumComboCount,
                           excellentCount, expNum, pointNum,      playCount,
                           perfectCount, noWrongCount, noPassCount};
  const bool done = ChallengeLadder::Finish(Entity(), Rules(), play);
  // Saved even when the goal was missed, because the sums carry over to the next play.
  Save();
  return done;
}

void ChallengeModel::ChallengeNext() {
  ChallengeLadder::Next(Entity(), Rules());
  Save();
}

bool ChallengeModel::CanReset(const std::string& nowStr) {
  if (!ChallengeLadder::IsRedrawDue(Entity(), Rules(), nowStr)) return false;
  // From here a second check on the same day returns false, so a true result must be followed by
  // ChallengeReset.
  Entity().updatedDate = nowStr;  // saved with the redraw, in one record
  return true;
}

void ChallengeModel::ChallengeReset() {
  ChallengeLadder::Redraw(Entity(), Rules());
  Save();
}

ChallengeModel::Bonus ChallengeModel::GetBonus() {
  // Kept in the member, since asking again could draw other random items.
  bonus = ChallengeLadder::Reward(Entity(), Rules());
  return bonus;
}

}  // namespace vexilora
