#pragma once

#include <array>
#include <cstdint>

#include "game/play/ItemTypes.h"
#include "game/play/PlayEntity.h"

namespace vexilora {

// The reward of a finished play (PlayModel::Bonus).
struct PlayBonus {
  std::int32_t pointNum = 0;
  std::int32_t expNum = 0;
  std::int32_t coinNum = 0;
  bool operator==(const PlayBonus&) const = default;
};

// The play session: level, switched-on items, lives, passes, counters and the
// scoring of one play. The session is class-wide, so the level select, the
// pre-play, the quiz and the results screens each make their own PlayModel
// and all see the same play. Only `plusPoint` (the point change of the last
// answer reported through this object) belongs to the object.
class PlayModel {
 public:
  using Bonus = PlayBonus;

  static constexpr int QUIZ_STEP_NUM = 10;
  static constexpr int LIFE_NUM = 3;
  static constexpr int LIFE_NUM_PLUS = 5;
  static constexpr int LEVEL_NUM = 7;
  static constexpr std::array<int, LEVEL_NUM> PASS_NUM_OF_LEVEL = {3, 3, 2, 1, 2, 1, 1};
  static constexpr std::array<int, LEVEL_NUM> POINT_OF_LEVEL = {2, 4, 6, 10, 6, 10, 10};
  static constexpr std::array<int, QUIZ_STEP_NUM> POINT_OF_COMBO = {0, 2, 2, 4, 4,
                                                                    6, 6, 8, 8, 10};
  static constexpr int EXCELLENT_POINT = 5;
  static constexpr int PLUS_POINT_RATE = 50;
  static constexpr int PLUS_PASS_NUM = 2;

  static inline PlayEntity entity;
  static inline int playLevel = 0;
  static inline bool isWeekChallenge = false;
  static inline int pointUpRate = 0;
  static inline bool isPlusPoint = false;
  static inline bool isPlusCoin = false;
  static inline bool isPlusExp = false;
  static inline bool isPlusTime = false;
  static inline bool isPlusPass = false;
  static inline bool isPlusLife = false;
  static inline bool isMinusAnswer = false;
  static inline bool isNoAd = false;
  static inline Bonus bonus;

  int plusPoint = 0;

  // Accessors.
  PlayEntity& Entity() const { return entity; }
  int GetPlayLevel() const { return playLevel; }
  void SetPlayLevel(int level) const { playLevel = level; }
  bool IsWeekChallenge() const { return isWeekChallenge; }
  void SetWeekChallenge(bool isWeek) const { isWeekChallenge = isWeek; }
  int GetPlusPoint() const { return plusPoint; }
  int GetPointUpRate() const { return pointUpRate; }
  // The flag of item `itemId` (an ItemTypes value); false outside 0 … 7.
  bool IsItemSelected(int itemId) const;
  bool IsItemSelected(ItemTypes type) const { return IsItemSelected(static_cast<int>(type)); }
  // Ignored outside 0 … 7.
  void SetItemSelected(int itemId, bool isSelected) const;
  void SetItemSelected(ItemTypes type, bool isSelected) const {
    SetItemSelected(static_cast<int>(type), isSelected);
  }
  // Clears items 0 … 6; NoAD keeps its flag.
  void ResetItems() const;

  // Every counter to 0, lives to 3, the bonus to zeros. Items, level and the
  // point-up rate stay.
  void Reset() const;
  // Passes and lives of a new play (after the items were paid).
  void PlayStart() const;
  int GetMaxPassNum() const;
  int GetMaxLifeNum() const;

  // One of these per question.
  void Win(bool isExcellent);
  void Lost();
  void Pass();
  // After the game-over screen's continue: passes and lives restored.
  void Continue() const;

  // After the tenth question, with the player's user level: final points and
  // the bonus.
  void PlayFinish(int userLevelId);
  const Bonus& GetBonus() const { return bonus; }
  // Right answers as an integer percent of the ten questions.
  int GetCorrectRate() const;

  // Scoring steps.
  void AddPoint(bool isExcellent);
  void RemovePoint();
  void CreateBonus() const;

  // The whole session back to its start-of-process state.
  static void ResetState();

 private:
  // The level as a table index (0 … 6).
  static int LevelIndex();
  static bool* ItemFlag(int itemId);
};

}  // namespace vexilora
