#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "game/foundation/LocalFileRepository.h"
#include "game/foundation/RecordStore.h"

namespace vexilora {

class UserModel;

// Stored under "daily_heart_gift": the server date-time of the last gift.
struct DailyHeartGiftEntity {
  std::string updatedDate;

  nlohmann::ordered_json ToJson() const { return {{"updatedDate", updatedDate}}; }
  void FromJson(const nlohmann::json& json) { RecordStore::Read(json, "updatedDate", updatedDate); }
};

// Ten hearts on every new server day; the top screen adds them.
class DailyHeartGiftModel {
 public:
  static constexpr const char* storeName = "daily_heart_gift";
  static constexpr int HEART_NUM = 10;

  void Load();
  void Save();
  DailyHeartGiftEntity& Entity();
  // True when the server calendar day of `nowStr` is later than the day of
  // the last gift (or no gift is marked, or its date does not read).
  // Throws std::invalid_argument for a bad date-time.
  bool CanGetBonus(const std::string& nowStr);
  // When the gift is due: adds the hearts to `user` and marks the day, in
  // one commit.
  // Throws std::invalid_argument, changing nothing, for a bad date-time.
  bool Grant(const std::string& nowStr, UserModel& user);
  void UpdateDate(const std::string& nowStr);

  static void Reset() { entity.reset(); }

  LocalFileRepository repository;
  static inline std::unique_ptr<DailyHeartGiftEntity> entity;
};

}  // namespace vexilora
