#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The answer records of the game server. Every answer is one JSON object read
// by member name: `ret` (and `ret_user`, `mode`) are JSON numbers, every other
// scalar is a JSON string, also where it carries a number. Keys a record lacks
// are ignored, missing keys keep their defaults, and a member of the wrong
// JSON type makes the read fail (ResponseError), which ends the call in its
// failure path.
namespace vexilora {

class ResponseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads `text` as a JSON object into `Record`; throws ResponseError when the
// text is not a JSON object of that record.
template <typename Record>
Record ReadResponse(std::string_view text);

// Parses a decimal integer sent as text; throws ResponseError when it is not one.
int ParseServerInt(const std::string& text, std::string_view what);

struct ResponseData {
  std::int32_t ret = 0;
  std::string data;
};

struct DateTimeResponseData {
  std::int32_t ret = 0;
  std::string datetime_now;
};

struct CheckUpdateResponseData {
  std::int32_t ret = 0;
  std::string app_version;
  std::string quiz_version;
  std::string quiz_update;
  std::string app_release;
  std::string datetime_now;
  std::string use_demo_quiz_list;
};

struct UserResponseData {
  std::int32_t ret = 0;
  std::string user_id;
  std::string user_member;
  std::string user_secret;  // add_user.py only: the player's secret ("" from a server without secrets)
};

struct UserInfoResponseData {
  std::int32_t ret = 0;
  std::string user_id;
  std::string user_name;
  std::string favorite_member;
  std::string user_level;
  std::string user_point;
  // The vote id of the player's last vote the server counted for them; ""
  // from a server that keeps none.
  std::string last_vote_id;
};

struct UpdatePointsResponseData {
  std::int32_t ret = 0;
  std::int32_t ret_user = 0;
};

struct MemberData {
  std::string name;
  std::string point;
  std::string ranking;
};

struct ElectionResponseData {
  std::int32_t ret = 0;
  std::string number;
  std::string period;
  std::vector<MemberData> ranking;
};

struct HistoryData {
  std::string number;
  std::string period;
  std::string name;
};

struct ElectionHistoryResponseData {
  std::int32_t ret = 0;
  std::vector<HistoryData> history;
};

struct OverallPerson {
  std::string name;
  std::string group_name;
  std::string point;
  std::string ranking;
};

struct OverallEntity {
  std::int32_t ret = 0;
  std::string number;
  std::string period;
  std::vector<OverallPerson> ranking;
};

struct OverallHistoryPerson {
  std::string name;
  std::string group_name;
};

struct OverallHistory {
  std::string number;
  std::string period;
  std::vector<OverallHistoryPerson> ranking;
  std::string group_name;
};

struct OverallHistoriesEntity {
  std::int32_t ret = 0;
  std::vector<OverallHistory> histories;
};

struct UserRankingData {
  std::string id;
  std::string name;
  std::string image;
  std::string point;
  std::string point_w;
  std::string point_m;
  std::string ranking;
  std::string member;
};

struct UserRankingResponseData {
  std::int32_t ret = 0;
  std::string user_point;
  std::string user_ranking;
  std::string user_num;
  std::vector<UserRankingData> ranking;
};

void from_json(const nlohmann::json& j, ResponseData& r);
void from_json(const nlohmann::json& j, DateTimeResponseData& r);
void from_json(const nlohmann::json& j, CheckUpdateResponseData& r);
void from_json(const nlohmann::json& j, UserResponseData& r);
void from_json(const nlohmann::json& j, UserInfoResponseData& r);
void from_json(const nlohmann::json& j, UpdatePointsResponseData& r);
void from_json(const nlohmann::json& j, MemberData& r);
void from_json(const nlohmann::json& j, ElectionResponseData& r);
void from_json(const nlohmann::json& j, HistoryData& r);
void from_json(const nlohmann::json& j, ElectionHistoryResponseData& r);
void from_json(const nlohmann::json& j, OverallPerson& r);
void from_json(const nlohmann::json& j, OverallEntity& r);
void from_json(const nlohmann::json& j, OverallHistoryPerson& r);
void from_json(const nlohmann::json& j, OverallHistory& r);
void from_json(const nlohmann::json& j, OverallHistoriesEntity& r);
void from_json(const nlohmann::json& j, UserRankingData& r);
void from_json(const nlohmann::json& j, UserRankingResponseData& r);

template <typename Record>
Record ReadResponse(std::string_view text) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) throw ResponseError("the answer is not a JSON object");
  try {
    return j.get<Record>();
  } catch (const nlohmann::json::exception& e) {
    throw ResponseError(e.what());
  }
}

}  // namespace vexilora
