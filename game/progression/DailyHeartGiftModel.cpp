#include "game/progression/DailyHeartGiftModel.h"

#include "game/foundation/DateTimeUtils.h"
#include "game/foundation/RecordTransaction.h"
#include "game/progression/UserModel.h"

namespace vexilora {

void DailyHeartGiftModel::Load() {
  if (entity) return;
  entity = std::make_unique<DailyHeartGiftEntity>(
      RecordStore::Load<DailyHeartGiftEntity>(repository, storeName));
}

void DailyHeartGiftModel::Save() { RecordStore::Save(repository, storeName, Entity()); }

DailyHeartGiftEntity& DailyHeartGiftModel::Entity() {
  if (!entity) Load();
  return *entity;
}

void DailyHeartGiftModel::UpdateDate(const std::string& nowStr) {
  Entity().updatedDate = nowStr;
  Save();
}

bool DailyHeartGiftModel::CanGetBonus(const std::string& nowStr) {
  const auto now = DateTimeUtils::Parse(nowStr);
  const auto updated = DateTimeUtils::TryParse(Entity().updatedDate);
  // Only a later server day gives: a server clock set back to a day at or
  // before the marked one gives nothing and leaves the mark where it is.
  return !updated || DateTimeUtils::DaysBetween(*updated, now) > 0;
}

bool DailyHeartGiftModel::Grant(const std::string& nowStr, UserModel& user) {
  if (!CanGetBonus(nowStr)) return false;
  // The hearts and the day in one commit: given once, whenever a stop comes.
  RecordTransaction transaction;
  user.IncrementHearts(HEART_NUM);
  UpdateDate(nowStr);
  transaction.Commit();
  return true;
}

}  // namespace vexilora
