#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/foundation/LocalFileRepository.h"
#include "game/progression/ChallengeLadder.h"
#include "game/progression/ChallengeRecord.h"
#include "game/progression/ChallengeValue.h"
#include "game/progression/ItemBonus.h"

namespace vexilora {

// The daily challenge: a ladder of 3 goals, redrawn on each new server day.
class ChallengeModel {
 public:
  static constexpr int STEP_NUM = 3;
  static constexpr const char* storeName = "challenge";
  using Bonus = ItemBonus;

  static const ChallengeRules& Rules();

  void Load();
  void Save();
  ChallengeEntity& Entity();

  void ChallengeStart() {}
  // Records a finished play; true when it meets the current step's goal.
  // The step advances only through ChallengeNext().
  bool ChallengeFinish(std::int32_t correctCount, std::int32_t coinNum, std::int32_t maxComboCount,
                       std::int32_t sumComboCount, std::int32_t excellentCount,
                       std::int32_t expNum, std::int32_t pointNum, std::int32_t playCount,
                       std::int32_t perfectCount, std::int32_t noWrongCount,
                       std::int32_t noPassCount);
  void ChallengeNext();
  std::int32_t CurrentStepId() { return Entity().stepId; }
  std::string CurrentStepTitle() { return ChallengeLadder::Title(Entity(), Rules()); }
  // True, taking `nowStr` as the redraw date (ChallengeReset saves it with
  // the redraw), on the first check of a new server day. Throws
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
  static inline std::unique_ptr<ChallengeEntity> entity;
};

}  // namespace vexilora
