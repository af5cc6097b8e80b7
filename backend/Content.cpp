/*
 * Reads a server's starting content from a directory of JSON files and checks it before handing it
 * over as one SeedContent. LoadSeedContent takes the groups first, because the member names
 * collected there decide which election points are kept and which sample players are accepted. A
 * missing file is logged and its part stays empty, while content that fails a check throws
 * ContentError, so the caller gets no half-filled result. NormalizeQuizSet and IsValidAppId can
 * also be called on their own, since they keep no state between calls.
 */
#include "backend/Content.h"

#include "backend/Api.h"
#include "backend/ImageStore.h"

#include <spdlog/spdlog.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace vexilora::backend {

using nlohmann::json;

namespace {

// Accepts one to nine ASCII digits. The largest, 999999999, still fits a 32-bit int, so a later
// conversion cannot overflow. Signs and spaces are refused, but leading zeros pass ("007").
bool IsDecimal(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    // isdigit is undefined for negative values, which bytes of non-ASCII text become where char is
    // signed, hence the cast.
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Turns both an unreadable file and a syntax error into ContentError with the path in front, so
// callers deal with one kind of exception.
json ReadJsonFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ContentError("cannot read " + file.string());
  std::stringstream text;
  text << in.rdbuf();
  try {
    return json::parse(text.str());
  } catch (const json::exception& e) {
    throw ContentError(file.string() + " is not valid JSON: " + e.what());
  }
}

// players.json: {"app_id": ..., "players": [{"id", "name", "member", "level",
// "point", "point_m", "point_w", "image"}, ...]}, checked as the endpoints
// would check a real player's values.
std::vector<User> ReadSamplePlayers(const std::filesystem::path& file,
                                    const std::map<std::string, std::set<std::string>>& members) {
  const json doc = ReadJsonFile(file);
  const std::string where = file.string() + ": ";
  // The order matters: indexing a const json with an absent key is undefined, so contains() has to
  // come first. It is false for a document that is not an object, which therefore ends in this
  // error too.
  if (!doc.contains("app_id") || !doc["app_id"].is_string() || !doc.contains("players") ||
      !doc["players"].is_array())
    throw ContentError(where + "needs \"app_id\" and a \"players\" array");
  const std::string appId = doc["app_id"].get<std::string>();
  const auto group = members.find(appId);
  if (group == members.end()) throw ContentError(where + "no group has the app id " + appId);
  std::vector<User> players;
  std::set<std::int64_t> ids;
  std::set<std::string> names;
  for (const json& p : doc["players"]) {
    User u;
    u.appId = appId;
    // at() throws for an absent key and get() for a wrong type. Both exceptions derive from
    // json::exception, so one handler covers all eight values.
    try {
      u.id = p.at("id").get<std::int64_t>();
      u.name = p.at("name").get<std::string>();
      u.favorite = p.at("member").get<std::string>();
      u.level = p.at("level").get<int>();
      u.pointTotal = p.at("point").get<std::int64_t>();
      u.pointMonth = p.at("point_m").get<std::int64_t>();
      u.pointWeek = p.at("point_w").get<std::int64_t>();
      u.image = p.at("image").get<std::string>();
    } catch (const json::exception& e) {
      throw ContentError(where + "a player is incomplete: " + e.what());
    }
    const std::string who = where + "player " + std::to_string(u.id) + ": ";
    // insert() reports false in second when the id is already there, so one call both tests for a
    // duplicate and records the id.
    if (u.id <= 0 || !ids.insert(u.id).second) throw ContentError(who + "the id is not positive or used twice");
    // An empty name skips both checks, so several players may go without a nickname. Other names
    // must be unique within this file.
    if (!u.name.empty() && (CheckNickname(u.name) != ret::kOk || !names.insert(u.name).second))
      throw ContentError(who + "the nickname is not one a player could take, or used twice");
    if (!group->second.count(u.favorite)) throw ContentError(who + u.favorite + " is not a member of " + appId);
    if (u.level < 1 || u.level > kMaxLevel) throw ContentError(who + "the level is out of range");
    // Testing only the week against zero is enough, as the chain carries it upwards: 50/20/5
    // (total/month/week) passes, 50/20/30 fails because the month is below the week.
    if (u.pointWeek < 0 || u.pointMonth < u.pointWeek || u.pointTotal < u.pointMonth)
      throw ContentError(who + "points need total >= month >= week >= 0");
    // The id read out of the icon's name must be this player's own, so an icon cannot point at
    // somebody else's. An empty name means no icon.
    if (!u.image.empty() && ImageStore::UserOfImage(u.image) != u.id)
      throw ContentError(who + "the icon is not named \"<id>_<32 hex digits>\"");
    players.push_back(std::move(u));
  }
  return players;
}

}  // namespace

// Explicit ranges keep the result independent of the locale and shut out capitals, dots, slashes
// and non-ASCII bytes.
bool IsValidAppId(const std::string& appId) {
  if (appId.empty() || appId.size() > 32) return false;
  for (char c : appId) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Builds a fresh document instead of editing the given one: only the known members are copied, so
// extra ones in the catalogue are dropped. The result is compact JSON text.
std::string NormalizeQuizSet(const json& catalogue) {
  // Serves as the list of required members and as their output order, since ordered_json keeps
  // insertion order. Reordering it changes the text produced.
  static const char* kQuizKeys[] = {"id",     "type",           "question",     "question_ext", "choice_id",
                                    "answer", "question_image", "answer_image", "group"};
  if (!catalogue.is_object()) throw ContentError("the quiz catalogue is not a JSON object");
  if (!catalogue.contains("quiz") || !catalogue["quiz"].is_array())
    throw ContentError("the quiz catalogue has no \"quiz\" array");
  if (!catalogue.contains("choice") || !catalogue["choice"].is_array())
    throw ContentError("the quiz catalogue has no \"choice\" array");
  // Members keep the order of the wire records.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["quiz"] = nlohmann::ordered_json::array();
  out["choice"] = nlohmann::ordered_json::array();
  std::size_t index = 0;
  for (const json& q : catalogue["quiz"]) {
    // Counts from zero, so "quiz 0" in an error is the first entry of the array.
    const std::string where = "quiz " + std::to_string(index++);
    if (!q.is_object()) throw ContentError(where + " is not an object");
    nlohmann::ordered_json clean = nlohmann::ordered_json::object();
    for (const char* key : kQuizKeys) {
      if (!q.contains(key) || !q[key].is_string())
        throw ContentError(where + ": \"" + key + "\" is missing or not a string");
      clean[key] = q[key];
    }
    // These stay strings in the output; only their content has to be numeric.
    for (const char* key : {"id", "type", "group"}) {
      if (!IsDecimal(clean[key].get<std::string>()))
        throw ContentError(where + ": \"" + key + "\" is not a decimal number");
    }
    out["quiz"].push_back(std::move(clean));
  }
  index = 0;
  for (const json& c : catalogue["choice"]) {
    const std::string where = "choice " + std::to_string(index++);
    if (!c.is_object() || !c.contains("choice_id") || !c["choice_id"].is_string() || !c.contains("choice") ||
        !c["choice"].is_string())
      throw ContentError(where + " needs the string members \"choice_id\" and \"choice\"");
    out["choice"].push_back(nlohmann::ordered_json{{"choice_id", c["choice_id"]}, {"choice", c["choice"]}});
  }
  return out.dump();
}

SeedContent LoadSeedContent(const std::filesystem::path& dir, bool samplePlayers) {
  SeedContent content;
  const auto groupsFile = dir / "groups.json";
  // Member names by app id, filled from groups.json alone. Without that file it stays empty: all
  // election points are then left out, and a players file is refused because its app id matches no
  // group.
  std::map<std::string, std::set<std::string>> known;
  if (std::filesystem::exists(groupsFile)) {
    const json doc = ReadJsonFile(groupsFile);
    if (!doc.contains("groups") || !doc["groups"].is_array())
      throw ContentError(groupsFile.string() + " has no \"groups\" array");
    for (const json& g : doc["groups"]) {
      Group group;
      try {
        group.appId = g.at("app_id").get<std::string>();
        group.appType = g.at("app_type").get<std::string>();
        group.groupName = g.at("group_name").get<std::string>();
        group.members = g.at("members").get<std::vector<std::string>>();
      } catch (const json::exception& e) {
        throw ContentError(groupsFile.string() + ": a group is incomplete: " + e.what());
      }
      if (!IsValidAppId(group.appId)) throw ContentError(groupsFile.string() + ": bad app id " + group.appId);
      if (known.count(group.appId)) throw ContentError(groupsFile.string() + ": app id twice: " + group.appId);
      // Creates the entry even for a group without members, so a second group with the same app id
      // is still caught above.
      auto& names = known[group.appId];
      for (const std::string& m : group.members) {
        if (m.empty() || !names.insert(m).second)
          throw ContentError(groupsFile.string() + ": empty or repeated member in " + group.appId);
      }
      content.groups.push_back(std::move(group));
    }
  } else {
    spdlog::warn("sample content: {} is missing; the server starts without groups", groupsFile.string());
  }

  const auto electionsFile = dir / "elections.json";
  if (std::filesystem::exists(electionsFile)) {
    const json doc = ReadJsonFile(electionsFile);
    if (!doc.contains("past") || !doc["past"].is_array())
      throw ContentError(electionsFile.string() + " has no \"past\" array");
    for (const json& e : doc["past"]) {
      std::map<std::string, std::map<std::string, std::int64_t>> votes;
      if (!e.contains("points") || !e["points"].is_object())
        throw ContentError(electionsFile.string() + ": an election has no \"points\" object");
      for (const auto& [appId, members] : e["points"].items()) {
        if (!members.is_object()) throw ContentError(electionsFile.string() + ": points of " + appId);
        for (const auto& [name, value] : members.items()) {
          // A number written as 12.0 counts as floating point and is refused. This runs before the
          // membership test, so a bad value stops the load even for a name that would be left out.
          if (!value.is_number_integer() || value.get<std::int64_t>() < 0)
            throw ContentError(electionsFile.string() + ": points of " + name + " are not a whole number");
          // count() goes first because known[appId] would insert an empty group for an unknown app
          // id, and ReadSamplePlayers would then accept that id as existing.
          if (!known.count(appId) || !known[appId].count(name)) {
            spdlog::warn("sample content: election points for {} / {}, who is in no group, are left out", appId,
                         name);
            continue;
          }
          votes[appId][name] = value.get<std::int64_t>();
        }
      }
      // Added even when no points were kept, so the list has one entry for each election in the
      // file, in the same order.
      content.pastElections.push_back(std::move(votes));
    }
  } else {
    spdlog::warn("sample content: {} is missing; the server starts without past elections",
                 electionsFile.string());
  }

  const auto quizFile = dir / "quizzes.json";
  if (std::filesystem::exists(quizFile)) {
    content.quizSet = NormalizeQuizSet(ReadJsonFile(quizFile));
  } else {
    spdlog::warn("sample content: {} is missing; quiz set 1 is empty", quizFile.string());
  }

  // When sample players are not wanted the file is not opened, so errors in it cannot stop the
  // load.
  if (samplePlayers) {
    const auto playersFile = dir / "players.json";
    if (std::filesystem::exists(playersFile)) {
      content.samplePlayers = ReadSamplePlayers(playersFile, known);
    } else {
      spdlog::warn("sample content: {} is missing; the server starts without sample players", playersFile.string());
    }
  }
  return content;
}

}  // namespace vexilora::backend
