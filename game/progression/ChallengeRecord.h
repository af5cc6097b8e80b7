#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vexilora {

// The fields shared by the daily and the weekly challenge records, in stored
// order. The sums cover the plays of the current step.
struct ChallengeRecord {
  explicit ChallengeRecord(int stepNum) : steps(static_cast<size_t>(stepNum), 0) {}

  std::int32_t sumCorrectCount = 0;
  std::int32_t sumCoinNum = 0;
  std::int32_t sumComboCount = 0;
  std::int32_t sumExcellentCount = 0;
  std::int32_t sumExpNum = 0;
  std::int32_t sumPointNum = 0;
  std::int32_t sumPlayCount = 0;
  std::int32_t sumPerfectCount = 0;
  std::int32_t sumNoWrongCount = 0;
  std::int32_t sumNoPassCount = 0;
  std::int32_t lastDigitNumber = 0;  // target of the last-digit goals: 0, 2, 4 or 6
  std::int32_t stepId = 0;           // current step; the step count once finished
  std::vector<std::int32_t> steps;   // the goal of each step
  std::string updatedDate;           // server date-time of the last redraw

  // The ten sums to 0.
  void ResetSumCount();

  nlohmann::ordered_json ToJson() const;
  void FromJson(const nlohmann::json& json);
};

// Stored under "challenge": the daily ladder of 3 steps.
struct ChallengeEntity : ChallengeRecord {
  ChallengeEntity() : ChallengeRecord(3) {}
};

// Stored under "weekchallenge": the weekly ladder of 10 steps.
struct WeekChallengeEntity : ChallengeRecord {
  WeekChallengeEntity() : ChallengeRecord(10) {}
};

}  // namespace vexilora
