#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/foundation/LocalFileRepository.h"
#include "game/progression/ChallengeLadder.h"
#include "game/progression/ChallengeRecord.h"
#include "game/progression/WeekChallengeValue.h"
#include "game/progression/ItemBonus.h"

namespace vexilora {

// The weekly challenge, played on the weekly-challenge level: a ladder of 10
// goals, redrawn when more than 7 days have passed since the last redraw.
class WeekChallengeModel {
 public:
  static constexpr int STEP_NUM = 10;
  static constexpr const char* storeName = "weekchallenge";
  using Bonus = ItemBonus;

  static const ChallengeRules& Rules();

  void Load();
  void Save();
  WeekChallengeEntity& Entity();

  void ChallengeStart() {}
  // Records a finished play; true when it meets the current step's goal.
  // The step advances only through ChallengeNext().
  bool ChallengeFinish(std::int32_t correctCount, std::int32_t coinNum, std::int32_t comboCount,
                       std::int32_t excellentCount,
                       std::int32_t expNum, std::int32_t pointNum, std::int32_t playCount,
                       std::int32_t perfectCount, std::int32_t noWrongCount,
                       std::int32_t noPassCount);
  void ChallengeNext();
  std::int32_t CurrentStepId() { return Entity().stepId; }
  std::string CurrentStepTitle() { return ChallengeLadder::Title(Entity(), Rules()); }
  // True, taking `nowStr` as the redraw date (ChallengeReset saves it with
  // the redraw), from the eighth server day after the last redraw. Throws
  // std::invalid_argument for a bad date-time.
  bool CanReset(const std::string& nowStr);
  void ChallengeReset();
  void ResetSumCount() { Entity().ResetSumCount(); }
  bool IsSameLastDigitNumber(std::int32_t num) { return num % 10 == Entity().lastDigitNumber; }
  // The reward of the current step (the one just completed).
  Bonus GetBonus();

  static void Reset() { entity.reset(); }

  LocalFileRepository repository;
  Bonus bonus;
  static inline std::unique_ptr<WeekChallengeEntity> entity;
};

}  // namespace vexilora
