#pragma once

#include <cstdint>

namespace vexilora {

// Goals of the daily ladder. "Play" goals look at one play, "Sum" goals at
// the sums of the current step, "LastDigit" goals at a play's value mod 10.
enum class ChallengeValue : std::int32_t {
  None = 0,
  Play_7_Correct = 1,
  Play_500_Coin = 2,
  Play_5_Combo = 3,
  Play_5_Excellent = 4,
  Play_80_Exp = 5,
  Play_130_Point = 6,
  Sum_50_Correct = 7,
  Sum_3000_Coin = 8,
  Sum_30_Combo = 9,
  Sum_30_Excellent = 10,
  Sum_500_Exp = 11,
  Sum_1000_Point = 12,
  Sum_15_Play = 13,
  Sum_1_Perfect = 14,
  Sum_2_NoWrong = 15,
  Sum_2_NoPass = 16,
  Play_LastDigit_Coin = 17,
  Play_LastDigit_Exp = 18,
  Play_LastDigit_Point = 19,
  Num = 20,
};

}  // namespace vexilora
