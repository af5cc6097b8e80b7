#pragma once

#include <cstdint>

namespace vexilora {

// Goals of the weekly ladder; the same kinds as ChallengeValue with higher aims.
enum class WeekChallengeValue : std::int32_t {
  None = 0,
  Play_9_Correct = 1,
  Play_750_Coin = 2,
  Play_7_Combo = 3,
  Play_8_Excellent = 4,
  Play_100_Exp = 5,
  Play_150_Point = 6,
  Sum_100_Correct = 7,
  Sum_3000_Coin = 8,
  Sum_60_Combo = 9,
  Sum_60_Excellent = 10,
  Sum_800_Exp = 11,
  Sum_1500_Point = 12,
  Sum_30_Play = 13,
  Sum_2_Perfect = 14,
  Sum_5_NoWrong = 15,
  Sum_5_NoPass = 16,
  Play_LastDigit_Coin = 17,
  Play_LastDigit_Exp = 18,
  Play_LastDigit_Point = 19,
  Num = 20,
};

}  // namespace vexilora
