/*
 * Converts the player's record to JSON and back under the same key names, and ends each read by
 * forcing level and points into range.
 */
#include "game/progression/UserEntity.h"

#include <algorithm>

#include "game/foundation/RecordStore.h"
#include "game/progression/UserLevel.h"

namespace vexilora {

// The ordered JSON type keeps insertion order, so the order of these lines is the stored order. A
// new field needs a line here and one with the same key in FromJson, or its value is lost on
// reload.
nlohmann::ordered_json UserEntity::ToJson() const {
  nlohmann::ordered_json j;
  j["id"] = id;
  j["name"] = name;
  j["favorite"] = favorite;
  j["pointNum"] = pointNum;
  j["levelId"] = levelId;
  j["heartNum"] = heartNum;
  j["gemNum"] = gemNum;
  j["coinNum"] = coinNum;
  j["expNum"] = expNum;
  j["playCount"] = playCount;
  j["plusPointNum"] = plusPointNum;
  j["plusCoinNum"] = plusCoinNum;
  j["plusExpNum"] = plusExpNum;
  j["plusTimeNum"] = plusTimeNum;
  j["plusPassNum"] = plusPassNum;
  j["plusLifeNum"] = plusLifeNum;
  j["minusAnswerNum"] = minusAnswerNum;
  j["noAdDate"] = noAdDate;
  return j;
}

void UserEntity::FromJson(const nlohmann::json& j) {
  RecordStore::Read(j, "id", id);
  RecordStore::Read(j, "name", name);
  RecordStore::Read(j, "favorite", favorite);
  RecordStore::Read(j, "pointNum", pointNum);
  RecordStore::Read(j, "levelId", levelId);
  RecordStore::Read(j, "heartNum", heartNum);
  RecordStore::Read(j, "gemNum", gemNum);
  RecordStore::Read(j, "coinNum", coinNum);
  RecordStore::Read(j, "expNum", expNum);
  RecordStore::Read(j, "playCount", playCount);
  RecordStore::Read(j, "plusPointNum", plusPointNum);
  RecordStore::Read(j, "plusCoinNum", plusCoinNum);
  RecordStore::Read(j, "plusExpNum", plusExpNum);
  RecordStore::Read(j, "plusTimeNum", plusTimeNum);
  RecordStore::Read(j, "plusPassNum", plusPassNum);
  RecordStore::Read(j, "plusLifeNum", plusLifeNum);
  RecordStore::Read(j, "minusAnswerNum", minusAnswerNum);
  RecordStore::Read(j, "noAdDate", noAdDate);
  // Earlier versions stored whatever the server sent; a level outside the
  // table or negative points are brought back within the record's rules.
  levelId = std::clamp(levelId, 1, UserLevel::MAX_USER_LEVEL);
  // With the clamp above, a stored level 0 becomes 1, level 120 becomes 99 and -5 points become 0.
  // The other numbers are taken as read.
  pointNum = std::max(pointNum, 0);
}

}  // namespace vexilora
