#pragma once

#include <string>
#include <vector>

#include "game/progression/ItemBonus.h"
#include "game/progression/LevelInfo.h"

namespace vexilora {

// The table of the 99 user levels (text resource "settings_level") and the
// level-up reward.
class UserLevel {
 public:
  static constexpr int MAX_USER_LEVEL = 99;
  using Bonus = ItemBonus;

  // Row i holds level i + 1; filled once per process.
  static inline std::vector<LevelInfo> levelInfoList;

  // Loads "settings_level" when the table is empty.
  static void Init();
  // Appends one row per line "level,exp,coins,title" (LF or CR LF). Blank
  // lines are skipped; a malformed line is logged and skipped.
  static void LoadUserLevelFile(const std::string& text);
  // The row of `levelId` (1-based). A level outside the table gets the
  // nearest row; with no table at all, a row that never fills.
  static LevelInfo GetLevelInfo(int levelId);

  // The level-up reward: always 1 gem, and by `randomId` 2: 5000 coins,
  // 1: one random item, 0: 10 hearts, otherwise nothing more.
  Bonus GetBonus(int randomId);

  static void Reset() { levelInfoList.clear(); }

  Bonus bonus;
};

}  // namespace vexilora
