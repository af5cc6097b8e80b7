#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace vexilora {

// A count of each play item 0 … 6 (there is no count for NoAD). Carried by
// the bonus rewards of level-ups, login bonuses and challenges, and stored in
// the user record as a JSON object of these fields in this order.
struct PlayItem {
  std::int32_t plusPointNum = 0;
  std::int32_t plusCoinNum = 0;
  std::int32_t plusExpNum = 0;
  std::int32_t plusTimeNum = 0;
  std::int32_t plusPassNum = 0;
  std::int32_t plusLifeNum = 0;
  std::int32_t minusAnswerNum = 0;

  // Number of counted item types.
  static constexpr int COUNT_NUM = 7;

  // Every count to 0.
  void Reset();
  // Adds 1 to one count chosen uniformly among the seven (shared random source).
  void AddRandom();

  // The count of item type `itemId` (0 … 6); 0 for any other id.
  std::int32_t Get(int itemId) const;
  // Adds `num` to the count of item type `itemId` (0 … 6); other ids are ignored.
  void Add(int itemId, std::int32_t num);

  bool operator==(const PlayItem&) const = default;
};

// JSON of the record, its fields in declaration order. Reading keeps the
// fresh value of every absent key and ignores unknown keys.
void to_json(nlohmann::json& j, const PlayItem& item);
void to_json(nlohmann::ordered_json& j, const PlayItem& item);
void from_json(const nlohmann::json& j, PlayItem& item);
void from_json(const nlohmann::ordered_json& j, PlayItem& item);

}  // namespace vexilora
