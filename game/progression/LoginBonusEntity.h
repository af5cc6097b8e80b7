#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "game/foundation/RecordStore.h"

namespace vexilora {

// Stored under "login_bonus".
struct LoginBonusEntity {
  // Bonuses taken this month: the day number (0 … 24) of the next one; 25 when full.
  std::int32_t bonusItemId = 0;
  std::string updatedDate;        // server date-time of the last bonus granted
  std::string didMonthResetDate;  // server date-time of the last monthly restart

  nlohmann::ordered_json ToJson() const {
    return {{"bonusItemId", bonusItemId},
            {"updatedDate", updatedDate},
            {"didMonthResetDate", didMonthResetDate}};
  }
  void FromJson(const nlohmann::json& json) {
    RecordStore::Read(json, "bonusItemId", bonusItemId);
    RecordStore::Read(json, "updatedDate", updatedDate);
    RecordStore::Read(json, "didMonthResetDate", didMonthResetDate);
  }
};

}  // namespace vexilora
