#include "game/progression/DailyHeartGiftModel.h"

#include "game/foundation/DateTimeUtils.h"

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
  if (updated && DateTimeUtils::DaysBetween(*updated, now) <= 0) return false;
  UpdateDate(nowStr);
  return true;
}

}  // namespace vexilora
