/*
 * Converts one election result to and from JSON and keeps it as a single record in local file
 * storage. Save and Load go through RecordStore with the same storeName, so they meet at the same
 * record. The election number doubles as the sign that something was stored.
 */
#include "game/screens/top/ElectionCache.h"

#include "game/foundation/LocalFileRepository.h"
#include "game/foundation/RecordStore.h"

namespace vexilora {

nlohmann::ordered_json ElectionCache::Entry::ToJson() const {
  nlohmann::ordered_json members = nlohmann::ordered_json::array();
  for (const auto& member : ranking)
    members.push_back({{"name", member.name}, {"point", member.point}, {"ranking", member.ranking}});
  return {{"number", number}, {"ranking", members}};
}

void ElectionCache::Entry::FromJson(const nlohmann::json& json) {
  RecordStore::Read(json, "number", number);
  const auto it = json.find("ranking");
  // A record without a ranking leaves the entry's list untouched. The clear comes after this test,
  // so a ranking that is present replaces the old list instead of adding to it.
  if (it == json.end()) return;
  ranking.clear();
  // get_ref throws when "ranking" holds something other than an array.
  for (const auto& item : it->get_ref<const nlohmann::json::array_t&>()) {
    MemberData member;
    RecordStore::Read(item, "name", member.name);
    RecordStore::Read(item, "point", member.point);
    RecordStore::Read(item, "ranking", member.ranking);
    ranking.push_back(member);
  }
}

std::optional<ElectionCache::Entry> ElectionCache::Load() {
  auto entry = RecordStore::Load<Entry>(LocalFileRepository(), storeName);
  if (entry.number.empty()) return std::nullopt;
  return entry;
}

void ElectionCache::Save(const std::string& number, const std::vector<MemberData>& ranking) {
  RecordStore::Save(LocalFileRepository(), storeName, Entry{number, ranking});
}

}  // namespace vexilora
