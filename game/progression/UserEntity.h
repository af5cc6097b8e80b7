#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace vexilora {

// The player's stored record (JSON under "user"), fields in stored order.
struct UserEntity {
  std::int32_t id = 0;  // reserved; the user id lives under "user_id"
  std::string name;
  std::string favorite;
  std::int32_t pointNum = 0;  // never below 0
  std::int32_t levelId = 1;   // 1 … UserLevel::MAX_USER_LEVEL
  std::int32_t heartNum = 5;
  std::int32_t gemNum = 0;
  std::int32_t coinNum = 0;
  std::int32_t expNum = 0;  // experience inside the current level
  std::int32_t playCount = 0;
  std::int32_t plusPointNum = 0;
  std::int32_t plusCoinNum = 0;
  std::int32_t plusExpNum = 0;
  std::int32_t plusTimeNum = 0;
  std::int32_t plusPassNum = 0;
  std::int32_t plusLifeNum = 0;
  std::int32_t minusAnswerNum = 0;
  std::string noAdDate;  // server date-time the no-ad item was taken; "" when none

  nlohmann::ordered_json ToJson() const;
  void FromJson(const nlohmann::json& json);
};

}  // namespace vexilora
