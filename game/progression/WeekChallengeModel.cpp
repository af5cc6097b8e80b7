/*
 * Keeps the weekly ladder's fixed rules and its stored progress, leaving the ladder arithmetic to
 * ChallengeLadder. The record sits in the static entity, so every model object works on the same
 * progress, read from the repository on first use. A finished play goes through ChallengeFinish;
 * when that returns true, GetBonus reads the reward and ChallengeNext moves the step. A redraw
 * starts with CanReset and is completed and stored by ChallengeReset.
 */
#include "game/progression/WeekChallengeModel.h"

#include "game/foundation/RecordStore.h"

namespace vexilora {

// The number list and the titles both follow the order of WeekChallengeValue: index 2 holds 750
// and the title naming 750 coins. The titles spell their targets out, so change both together. The
// last-digit goals, 17 to 19, have titles but no number.
const ChallengeRules& WeekChallengeModel::Rules() {
  static const ChallengeRules rules{
      STEP_NUM,
      {0, 9, 750, 7, 8, 100, 150, 100, 3000, 60, 60, 800, 1500, 30, 2, 5, 5},
      {"",
       "1プレイで9問以上正解",
       "1プレイで750コイン以上獲得",
       "1プレイで7コンボ以上達成",
       "1プレイでEXCELLENT 8回達成",
       "1プレイで経験値100以上獲得",
       "1プレイで150pt以上獲得",
       "合計正解数　{0}/100",
       "合計獲得コイン　{0}/3000",
       "合計コンボ回数　{0}/60",
       "合計EXCELLENT　{0}/60",
       "合計経験値　{0}/800",
       "合計獲得ポイント　{0}/1500",
       "合計プレイ回数　{0}/30回",
       "パーフェクトを達成　{0}/2",
       "不正解しないでクリア　{0}/5",
       "パスを使わずクリア　{0}/5",
       "獲得コイン下一桁を{0}にしてクリア",
       "獲得経験値下一桁を{0}にしてクリア",
       "獲得ポイント下一桁を{0}にしてクリア"},
      "次のチャレンジは来週24:00~",
      {{3, 0, 1000, 3},
       {3, 0, 2000, 3},
       {3, 0, 2000, 3},
       {3, 0, 2000, 3},
       {3, 1, 3000, 0},
       {4, 0, 3000, 4},
       {4, 0, 3000, 4},
       {5, 0, 5000, 5},
       {5, 0, 5000, 5},
       {10, 2, 10000, 0}},
      7,
  };
  return rules;
}

// An entity already in memory wins over the stored record; only Reset() makes the next call read
// the repository again.
void WeekChallengeModel::Load() {
  if (entity) return;
  entity = std::make_unique<WeekChallengeEntity>(
      RecordStore::Load<WeekChallengeEntity>(repository, storeName));
}

void WeekChallengeModel::Save() { RecordStore::Save(repository, storeName, Entity()); }

WeekChallengeEntity& WeekChallengeModel::Entity() {
  if (!entity) Load();
  return *entity;
}

bool WeekChallengeModel::ChallengeFinish(std::int32_t correctCount, std::int32_t coinNum,
                                         std::int32_t comboCount, std::int32_t excellentCount,
                                         std::int32_t expNum, std::int32_t pointNum,
                                         std::int32_t playCount, std::int32_t perfectCount,
                                         std::int32_t noWrongCount, std::int32_t noPassCount) {
  // On a finished ladder the play is neither counted nor saved.
  if (ChallengeLadder::IsFinished(Entity(), Rules())) return false;
  // The weekly combo goal and the combo sum both take the play's summed combos.
  const ChallengePlay play{correctCount, coinNum, comboCount,   comboCount,
                           excellentCount, expNum, pointNum,    playCount,
                           perfectCount, noWrongCount, noPassCount};
  // The result is held back until after Save, so a play that misses the goal still has its sums
  // stored.
  const bool done = ChallengeLadder::Finish(Entity(), Rules(), play);
  Save();
  return done;
}

void WeekChallengeModel::ChallengeNext() {
  ChallengeLadder::Next(Entity(), Rules());
  Save();
}

// A true answer has already changed the shared record in memory, so this is no plain query.
bool WeekChallengeModel::CanReset(const std::string& nowStr) {
  if (!ChallengeLadder::IsRedrawDue(Entity(), Rules(), nowStr)) return false;
  Entity().updatedDate = nowStr;  // saved with the redraw, in one record
  return true;
}

void WeekChallengeModel::ChallengeReset() {
  ChallengeLadder::Redraw(Entity(), Rules());
  Save();
}

// Reads the current step, so call it before ChallengeNext.
WeekChallengeModel::Bonus WeekChallengeModel::GetBonus() {
  bonus = ChallengeLadder::Reward(Entity(), Rules());
  return bonus;
}

}  // namespace vexilora
