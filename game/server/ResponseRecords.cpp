/*
 * Turns the server's JSON answers into typed records. ReadResponse asks the JSON library for a
 * record, the library picks the from_json for that type, and each member goes to the Read overload
 * that fits its field: text, 32-bit number or list. Lists lead back into from_json for their
 * elements, so an error at any depth fails the whole answer. Numbers sent as text stay text here
 * until a caller passes them to ParseServerInt.
 */
#include "game/server/ResponseRecords.h"

#include <charconv>
#include <limits>

namespace vexilora {

namespace {

using nlohmann::json;

// A missing key returns early and leaves the field's default in place; a key that is present with
// null is not a string and throws.
void Read(const json& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (!it->is_string()) throw ResponseError(std::string("member '") + key + "' is not a string");
  out = it->get<std::string>();
}

void Read(const json& j, const char* key, std::int32_t& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  // Refuses 1.0 and "1" as well as true; only a JSON integer such as 1 passes.
  if (!it->is_number_integer()) {
    throw ResponseError(std::string("member '") + key + "' is not a whole number");
  }
  const auto value = it->get<std::int64_t>();
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    throw ResponseError(std::string("member '") + key + "' is out of range");
  }
  out = static_cast<std::int32_t>(value);
}

template <typename T>
void Read(const json& j, const char* key, std::vector<T>& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (!it->is_array()) throw ResponseError(std::string("member '") + key + "' is not an array");
  out.clear();
  for (const auto& element : *it) {
    // Looking up a key in a string or number finds nothing, so without this test such an element
    // would silently become a record of defaults.
    if (!element.is_object()) {
      throw ResponseError(std::string("an element of '") + key + "' is not an object");
    }
    out.push_back(element.get<T>());
  }
}

}  // namespace

// The whole text has to be the number: "-5" gives -5 and "007" gives 7, while "", " 5", "+5",
// "12a" and "2147483648" throw. `what` only names the value in the error text.
int ParseServerInt(const std::string& text, std::string_view what) {
  int value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (text.empty() || ec != std::errc() || ptr != end) {
    throw ResponseError("'" + text + "' is not a number (" + std::string(what) + ")");
  }
  return value;
}

void from_json(const json& j, ResponseData& r) {
  Read(j, "ret", r.ret);
  Read(j, "data", r.data);
}

void from_json(const json& j, DateTimeResponseData& r) {
  Read(j, "ret", r.ret);
  Read(j, "datetime_now", r.datetime_now);
}

// Only ret is a JSON number here. quiz_update and app_release are kept as text, so a malformed
// number in them passes this read and throws only where it is parsed.
void from_json(const json& j, CheckUpdateResponseData& r) {
  Read(j, "ret", r.ret);
  Read(j, "app_version", r.app_version);
  Read(j, "quiz_version", r.quiz_version);
  Read(j, "quiz_update", r.quiz_update);
  Read(j, "app_release", r.app_release);
  Read(j, "datetime_now", r.datetime_now);
  Read(j, "use_demo_quiz_list", r.use_demo_quiz_list);
}

void from_json(const json& j, UserResponseData& r) {
  Read(j, "ret", r.ret);
  Read(j, "user_id", r.user_id);
  Read(j, "user_member", r.user_member);
  Read(j, "user_secret", r.user_secret);
}

void from_json(const json& j, UserInfoResponseData& r) {
  Read(j, "ret", r.ret);
  Read(j, "user_id", r.user_id);
  Read(j, "user_name", r.user_name);
  Read(j, "favorite_member", r.favorite_member);
  Read(j, "user_level", r.user_level);
  Read(j, "user_point", r.user_point);
  Read(j, "last_vote_id", r.last_vote_id);
}

void from_json(const json& j, UpdatePointsResponseData& r) {
  Read(j, "ret", r.ret);
  Read(j, "ret_user", r.ret_user);
}

void from_json(const json& j, MemberData& r) {
  Read(j, "name", r.name);
  Read(j, "point", r.point);
  Read(j, "ranking", r.ranking);
}

// {"ret":1,"ranking":[{"name":"A","point":"10"}]} gives one member with point "10" and an empty
// ranking, and leaves number and period empty.
void from_json(const json& j, ElectionResponseData& r) {
  Read(j, "ret", r.ret);
  Read(j, "number", r.number);
  Read(j, "period", r.period);
  Read(j, "ranking", r.ranking);
}

void from_json(const json& j, HistoryData& r) {
  Read(j, "number", r.number);
  Read(j, "period", r.period);
  Read(j, "name", r.name);
}

void from_json(const json& j, ElectionHistoryResponseData& r) {
  Read(j, "ret", r.ret);
  Read(j, "history", r.history);
}

void from_json(const json& j, OverallPerson& r) {
  Read(j, "name", r.name);
  Read(j, "group_name", r.group_name);
  Read(j, "point", r.point);
  Read(j, "ranking", r.ranking);
}

void from_json(const json& j, OverallEntity& r) {
  Read(j, "ret", r.ret);
  Read(j, "number", r.number);
  Read(j, "period", r.period);
  Read(j, "ranking", r.ranking);
}

void from_json(const json& j, OverallHistoryPerson& r) {
  Read(j, "name", r.name);
  Read(j, "group_name", r.group_name);
}

// Middle level of three: each history holds its own list of persons, and one person with a wrong
// type makes the whole histories answer fail.
void from_json(const json& j, OverallHistory& r) {
  Read(j, "number", r.number);
  Read(j, "period", r.period);
  Read(j, "ranking", r.ranking);
  Read(j, "group_name", r.group_name);
}

void from_json(const json& j, OverallHistoriesEntity& r) {
  Read(j, "ret", r.ret);
  Read(j, "histories", r.histories);
}

void from_json(const json& j, UserRankingData& r) {
  Read(j, "id", r.id);
  Read(j, "name", r.name);
  Read(j, "image", r.image);
  Read(j, "point", r.point);
  Read(j, "point_w", r.point_w);
  Read(j, "point_m", r.point_m);
  Read(j, "ranking", r.ranking);
  Read(j, "member", r.member);
}

// The key "ranking" is a list at this level but a text inside each entry; the field's type selects
// the matching Read.
void from_json(const json& j, UserRankingResponseData& r) {
  Read(j, "ret", r.ret);
  Read(j, "user_point", r.user_point);
  Read(j, "user_ranking", r.user_ranking);
  Read(j, "user_num", r.user_num);
  Read(j, "ranking", r.ranking);
}

}  // namespace vexilora
