#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/progression/ChallengeRecord.h"
#include "game/progression/ItemBonus.h"

namespace vexilora {

// What one finished play brings to a challenge.
struct ChallengePlay {
  std::int32_t correctCount = 0;
  std::int32_t coinNum = 0;
  std::int32_t playComboCount = 0;  // tested by the combo "Play" goal
  std::int32_t sumComboCount = 0;   // added to the combo sum
  std::int32_t excellentCount = 0;
  std::int32_t expNum = 0;
  std::int32_t pointNum = 0;
  std::int32_t playCount = 0;
  std::int32_t perfectCount = 0;
  std::int32_t noWrongCount = 0;
  std::int32_t noPassCount = 0;
};

// The numbers by which the daily and the weekly ladders differ.
struct ChallengeRules {
  struct StepReward {
    std::int32_t heartNum, gemNum, coinNum, randomItems;
  };
  int stepNum;
  // Aim of each goal value 1 … 16 (index = value); the last-digit goals have none.
  std::array<std::int32_t, 17> aims;
  // Panel title of each goal value 1 … 19 (index = value), {0} to be filled.
  std::array<const char*, 20> titles;
  const char* finishedTitle;
  std::vector<StepReward> rewards;  // by step
  // A redraw is due when the server day is later than the last redraw's day
  // plus this many days.
  int redrawAfterDays;
};

// The ladder logic shared by ChallengeModel and WeekChallengeModel, on a
// record in memory; the models save after each change.
class ChallengeLadder {
 public:
  static constexpr int GOAL_NUM = 19;

  // True once every step is done.
  static bool IsFinished(const ChallengeRecord& record, const ChallengeRules& rules) {
    return record.stepId > rules.stepNum - 1;
  }
  // Adds the play to the sums and tests the current goal; false, changing
  // nothing, once the ladder is finished.
  static bool Finish(ChallengeRecord& record, const ChallengeRules& rules,
                     const ChallengePlay& play);
  static void Next(ChallengeRecord& record, const ChallengeRules& rules);
  static void Redraw(ChallengeRecord& record, const ChallengeRules& rules);
  // Whether a redraw is due at `nowStr` (throws std::invalid_argument for a
  // bad date-time; a stored date that does not read, or that lies on a day
  // after `nowStr`, counts as none).
  static bool IsRedrawDue(const ChallengeRecord& record, const ChallengeRules& rules,
                          const std::string& nowStr);
  static std::string Title(const ChallengeRecord& record, const ChallengeRules& rules);
  static ItemBonus Reward(const ChallengeRecord& record, const ChallengeRules& rules);
  // The goal of the current step; 0 (None) past the end.
  static std::int32_t CurrentGoal(const ChallengeRecord& record);
};

}  // namespace vexilora
