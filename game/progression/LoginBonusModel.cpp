#include "game/progression/LoginBonusModel.h"

#include <cstdio>

#include "game/foundation/DateTimeUtils.h"

namespace vexilora {

namespace {

// The reward kinds of the card, by day number.
enum class DayReward { Coin1000, Tickets, Hearts, Gems, Coin2000, Coin3000, Coin4000 };

// The first switch takes every multiple of four from 0 to 24, the coin days. The rest go by
// remainder: day 5 leaves 1 and gives tickets, day 6 leaves 2 and gives hearts, day 7 leaves 3 and
// gives gems.
DayReward RewardOfDay(int day) {
  switch (day) {
    case 0: case 4: return DayReward::Coin1000;
    case 8: case 12: return DayReward::Coin2000;
    case 16: case 20: return DayReward::Coin3000;
    case 24: return DayReward::Coin4000;
    default: break;
  }
  switch (day % 4) {
    case 1: return DayReward::Tickets;
    case 2: return DayReward::Hearts;
    default: return DayReward::Gems;
  }
}

const char* ImageOf(DayReward reward) {
  switch (reward) {
    case DayReward::Coin1000: return "login_coin1000";
    case DayReward::Tickets: return "login_ticket";
    case DayReward::Hearts: return "login_heart";
    case DayReward::Gems: return "login_jem";
    case DayReward::Coin2000: return "login_coin2000";
    case DayReward::Coin3000: return "login_coin3000";
    case DayReward::Coin4000: return "login_coin4000";
  }
  return "";
}

const char* TextOf(DayReward reward) {
  switch (reward) {
    case DayReward::Coin1000: return "コインを1000枚GET!!";
    case DayReward::Tickets: return "チケットを3枚GET!!";
    case DayReward::Hearts: return "ハートを3個GET!!";
    case DayReward::Gems: return "ジェムを3個GET!!";
    case DayReward::Coin2000: return "コインを2000枚GET!!";
    case DayReward::Coin3000: return "コインを3000枚GET!!";
    case DayReward::Coin4000: return "コインを4000枚GET!!";
  }
  return "";
}

// Runs one of the two lookups above over all the days. The lookup is a template argument, so
// IMAGES and TEXTS are built by the same loop and are indexed alike.
template <const char* (*Of)(DayReward)>
std::array<const char*, LoginBonusModel::MAX_LOGIN_BONUS_NUM> Table() {
  std::array<const char*, LoginBonusModel::MAX_LOGIN_BONUS_NUM> table{};
  for (int day = 0; day < LoginBonusModel::MAX_LOGIN_BONUS_NUM; ++day) {
    table[static_cast<size_t>(day)] = Of(RewardOfDay(day));
  }
  return table;
}

}  // namespace

const std::array<const char*, LoginBonusModel::MAX_LOGIN_BONUS_NUM> LoginBonusModel::IMAGES =
    Table<ImageOf>();
const std::array<const char*, LoginBonusModel::MAX_LOGIN_BONUS_NUM> LoginBonusModel::TEXTS =
    Table<TextOf>();

void LoginBonusModel::Load() {
  // A record already in memory is kept, so unsaved changes are not overwritten by a second Load.
  if (entity) return;
  entity = std::make_unique<LoginBonusEntity>(
      RecordStore::Load<LoginBonusEntity>(repository, storeName));
}

void LoginBonusModel::Save() { RecordStore::Save(repository, storeName, Entity()); }

// Loads on demand, so callers need no Load of their own. The reference is good only until Reset
// destroys the record.
LoginBonusEntity& LoginBonusModel::Entity() {
  if (!entity) Load();
  return *entity;
}

// Save writes the whole record, so a field changed just before this call is stored with the date.
void LoginBonusModel::UpdateResetDate(const std::string& nowStr) {
  Entity().didMonthResetDate = nowStr;
  Save();
}

bool LoginBonusModel::CanMonthReset(const std::string& nowStr) {
  const auto now = DateTimeUtils::Parse(nowStr);
  auto& e = Entity();
  const auto resetAt = DateTimeUtils::TryParse(e.didMonthResetDate);
  // A restart date that does not read, or that a wrong clock put in a later
  // month, is set anew without restarting the card.
  if (!resetAt || DateTimeUtils::MonthNumber(*resetAt) > DateTimeUtils::MonthNumber(now)) {
    UpdateResetDate(nowStr);
    return false;
  }
  if (DateTimeUtils::MonthNumber(*resetAt) == DateTimeUtils::MonthNumber(now)) return false;
  // The restart and its date in one save.
  e.bonusItemId = 0;
  UpdateResetDate(nowStr);
  return true;
}

bool LoginBonusModel::CanGetBonus(const std::string& nowStr) {
  const auto now = DateTimeUtils::Parse(nowStr);
  auto& e = Entity();
  const auto updated = DateTimeUtils::TryParse(e.updatedDate);
  if (updated) {
    // Only a later server day is taken. A server clock set back to a day
    // before the marked one decides nothing: no day, and no month restart
    // or restart date that a later, right clock would take as a new month.
    const auto days = DateTimeUtils::DaysBetween(*updated, now);
    if (days < 0) return false;
    CanMonthReset(nowStr);
    if (e.bonusItemId > MAX_LOGIN_BONUS_NUM - 1) return false;
    if (days == 0) return false;
  }
  // Marked for this process only; LoginBonusNext saves it with the paid day.
  e.updatedDate = nowStr;
  return true;
}
LoginBonusModel::Bonus LoginBonusModel::GetBonus() {
  bonus.Reset();
  const int day = Entity().bonusItemId;
  if (day < 0 || day >= MAX_LOGIN_BONUS_NUM) return bonus;
  switch (RewardOfDay(day)) {
    case DayReward::Coin1000: bonus.coinNum = 1000; break;
    case DayReward::Coin2000: bonus.coinNum = 2000; break;
    case DayReward::Coin3000: bonus.coinNum = 3000; break;
    case DayReward::Coin4000: bonus.coinNum = 4000; break;
    case DayReward::Hearts: bonus.heartNum = 3; break;
    case DayReward::Gems: bonus.gemNum = 3; break;
    case DayReward::Tickets:
      for (int i = 0; i < 3; ++i) bonus.item.AddRandom();
      break;
  }
  return bonus;
}

void LoginBonusModel::LoginBonusNext() {
  auto& e = Entity();
  // Stops at 25, the value that means full: 24 becomes 25, and 25 stays.
  if (e.bonusItemId < MAX_LOGIN_BONUS_NUM) e.bonusItemId += 1;
  Save();  // the next day and the day marked by CanGetBonus together
}

// The date library's last finds the month's length, leap years included: any day in February 2024
// gives 02/29 (木). c_encoding counts from Sunday as 0, which is the order of kDayNames.
std::string LoginBonusModel::GetEndDateText(engine::LocalDateTime now) {
  static const char* const kDayNames[] = {"日", "月", "火", "水", "木", "金", "土"};
  const date::year_month_day today{date::floor<date::days>(now)};
  const date::year_month_day last{today.year() / today.month() / date::last};
  const date::weekday weekday{date::local_days{last}};
  char buf[64];
  std::snprintf(buf, sizeof buf, "期間：%02u/%02u (%s) まで", static_cast<unsigned>(last.month()),
                static_cast<unsigned>(last.day()), kDayNames[weekday.c_encoding()]);
  return buf;
}

}  // namespace vexilora
