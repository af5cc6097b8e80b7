/*
 * Counts play items by id through one table, kFields, that pairs each JSON key with its member.
 * Its order is the item id order, so Get and Add index it directly, and Write and Read loop over
 * it; moving a row would change which count an id means.
 */
#include "game/play/PlayItem.h"

#include <array>

#include "engine/core/Random.h"

namespace vexilora {

namespace {

using Member = std::int32_t PlayItem::*;

// Field names and members in record order.
constexpr std::array<std::pair<const char*, Member>, PlayItem::COUNT_NUM> kFields = {{
    {"plusPointNum", &PlayItem::plusPointNum},
    {"plusCoinNum", &PlayItem::plusCoinNum},
    {"plusExpNum", &PlayItem::plusExpNum},
    {"plusTimeNum", &PlayItem::plusTimeNum},
    {"plusPassNum", &PlayItem::plusPassNum},
    {"plusLifeNum", &PlayItem::plusLifeNum},
    {"minusAnswerNum", &PlayItem::minusAnswerNum},
}};

template <typename Json>
void Write(Json& j, const PlayItem& item) {
  // An ordered_json keeps the kFields order, while a plain json sorts its keys by name.
  j = Json::object();
  for (const auto& [name, member] : kFields) j[name] = item.*member;
}

template <typename Json>
void Read(const Json& j, PlayItem& item) {
  if (!j.is_object()) throw nlohmann::json::type_error::create(302, "PlayItem is not an object", &j);
  for (const auto& [name, member] : kFields) {
    // An absent key leaves the member as it was in the item passed in; a string or null value
    // makes get throw.
    auto it = j.find(name);
    if (it != j.end()) item.*member = it->template get<std::int32_t>();
  }
}

}  // namespace

void PlayItem::Reset() { *this = PlayItem{}; }

void PlayItem::AddRandom() { Add(engine::Random::Shared().Range(0, COUNT_NUM), 1); }

std::int32_t PlayItem::Get(int itemId) const {
  if (itemId < 0 || itemId >= COUNT_NUM) return 0;
  return this->*kFields[itemId].second;
}

void PlayItem::Add(int itemId, std::int32_t num) {
  if (itemId < 0 || itemId >= COUNT_NUM) return;
  this->*kFields[itemId].second += num;
}

void to_json(nlohmann::json& j, const PlayItem& item) { Write(j, item); }
void to_json(nlohmann::ordered_json& j, const PlayItem& item) { Write(j, item); }
void from_json(const nlohmann::json& j, PlayItem& item) { Read(j, item); }
void from_json(const nlohmann::ordered_json& j, PlayItem& item) { Read(j, item); }

}  // namespace vexilora
