/*
 * Turns the pending vote and level-up into JSON and back. The entity writes a key only for a
 * request that is pending and, on reading, fills an optional only when its key holds an object.
 * Each nested struct reads and writes its own fields, so presence is decided in the entity alone.
 */
#include "game/progression/PendingCreditRecord.h"

#include <stdexcept>

#include "game/foundation/RecordStore.h"

namespace vexilora {

// These keys are the stored format and have to match the ones in FromJson; renaming one on a
// single side would lose that value from saved records.
nlohmann::ordered_json PendingVote::ToJson() const {
  return {{"voteId", voteId},
          {"member", member},
          {"isWeek", isWeek},
          {"pointNum", pointNum},
          {"expNum", expNum},
          {"coinNum", coinNum},
          {"correctCount", correctCount},
          {"wrongCount", wrongCount},
          {"passCount", passCount},
          {"excellentCount", excellentCount},
          {"sumComboCount", sumComboCount},
          {"maxComboCount", maxComboCount}};
}

void PendingVote::FromJson(const nlohmann::json& json) {
  RecordStore::Read(json, "voteId", voteId);
  RecordStore::Read(json, "member", member);
  RecordStore::Read(json, "isWeek", isWeek);
  RecordStore::Read(json, "pointNum", pointNum);
  RecordStore::Read(json, "expNum", expNum);
  RecordStore::Read(json, "coinNum", coinNum);
  RecordStore::Read(json, "correctCount", correctCount);
  RecordStore::Read(json, "wrongCount", wrongCount);
  RecordStore::Read(json, "passCount", passCount);
  RecordStore::Read(json, "excellentCount", excellentCount);
  RecordStore::Read(json, "sumComboCount", sumComboCount);
  RecordStore::Read(json, "maxComboCount", maxComboCount);
}

nlohmann::ordered_json PendingLevelup::ToJson() const {
  return {{"fromLevel", fromLevel}, {"bonusId", bonusId}};
}

void PendingLevelup::FromJson(const nlohmann::json& json) {
  RecordStore::Read(json, "fromLevel", fromLevel);
  RecordStore::Read(json, "bonusId", bonusId);
}

nlohmann::ordered_json PendingCreditEntity::ToJson() const {
  // Started as an object so that an entity with nothing pending is written as {} and not as null.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  if (vote) json["vote"] = vote->ToJson();
  if (levelup) json["levelup"] = levelup->ToJson();
  return json;
}

void PendingCreditEntity::FromJson(const nlohmann::json& json) {
  const auto read = [&json](const char* name, auto& field) {
    const auto it = json.find(name);
    // Absent and null both mean nothing pending, and the field is left as it was.
    if (it == json.end() || it->is_null()) return;
    if (!it->is_object()) throw std::invalid_argument(std::string(name) + ": not an object");
    // emplace starts from a default value, so no field of an earlier request survives into the one
    // being read.
    field.emplace().FromJson(*it);
  };
  read("vote", vote);
  read("levelup", levelup);
}

}  // namespace vexilora
