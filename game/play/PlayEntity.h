#pragma once

#include <cstdint>

namespace vexilora {

// The counters of the play in progress.
struct PlayEntity {
  std::int32_t lifeNum = 3;         // lives left
  std::int32_t passNum = 0;         // passes left
  std::int32_t pointNum = 0;        // points (never below 0); final points after PlayFinish
  std::int32_t bonusBasePoint = 0;  // points after the point-up rate; base of the bonus
  std::int32_t correctCount = 0;
  std::int32_t wrongCount = 0;      // wrong or timed out
  std::int32_t excellentCount = 0;
  std::int32_t comboCount = 0;      // current run of right answers
  std::int32_t sumComboCount = 0;   // right answers that were part of a run of 2 or more
  std::int32_t maxComboCount = 0;   // longest run
  std::int32_t passCount = 0;       // questions passed

  bool operator==(const PlayEntity&) const = default;
};

}  // namespace vexilora
