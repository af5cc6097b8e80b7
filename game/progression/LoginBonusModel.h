#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/core/Clock.h"
#include "game/foundation/LocalFileRepository.h"
#include "game/progression/ItemBonus.h"
#include "game/progression/LoginBonusEntity.h"

namespace vexilora {

// The 25-day login stamp card: one bonus per server day, restarting with
// each calendar month. `CanGetBonus` marks the day in memory when it answers
// true; the player's done pays the reward and `LoginBonusNext` saves the
// next day number with the marked day, both in one commit. A stop before
// done offers the same bonus again; none pays it twice.
//
// Every decision takes the server's date-time text and throws
// std::invalid_argument, changing nothing, when it is not one. A stored date
// that no longer reads counts as never set.
class LoginBonusModel {
 public:
  static constexpr int MAX_LOGIN_BONUS_NUM = 25;
  static constexpr const char* storeName = "login_bonus";
  using Bonus = ItemBonus;

  // Picture of each day's reward, under "images/login/".
  static const std::array<const char*, MAX_LOGIN_BONUS_NUM> IMAGES;
  // Text of each day's reward.
  static const std::array<const char*, MAX_LOGIN_BONUS_NUM> TEXTS;

  void Load();
  void Save();
  LoginBonusEntity& Entity();

  bool CanGetBonus(const std::string& nowStr);
  // True, having restarted the card at day 0, on the first check of a new
  // calendar month.
  bool CanMonthReset(const std::string& nowStr);
  void UpdateResetDate(const std::string& nowStr);
  // The reward of day `bonusItemId`; empty outside 0 … 24.
  Bonus GetBonus();
  void LoginBonusNext();

  // The stamp card's period text: the last day of the local month of `now`,
  // e.g. "期間：01/31 (金) まで".
  static std::string GetEndDateText(engine::LocalDateTime now);

  static void Reset() { entity.reset(); }

  LocalFileRepository repository;
  Bonus bonus;
  static inline std::unique_ptr<LoginBonusEntity> entity;
};

}  // namespace vexilora
