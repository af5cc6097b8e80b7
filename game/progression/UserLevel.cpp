/*
 * Fills the shared level table from comma-separated text, looks levels up in it and builds the
 * level-up reward. Init must run before a lookup, which otherwise answers with a placeholder row.
 * A row's position decides its level; the first column is kept only as text.
 */
#include "game/progression/UserLevel.h"

#include <climits>
#include <sstream>
#include <stdexcept>

#include "engine/core/Log.h"
#include "game/foundation/TextResource.h"

namespace vexilora {

namespace {

std::int32_t ParseInt(const std::string& text) {
  size_t used = 0;
  const long value = std::stol(text, &used, 10);
  // std::stol stops at the first non-digit, so "12x" uses 2 of 3 characters and is refused. The
  // range test matters where long is 64 bits.
  if (used != text.size() || value < INT32_MIN || value > INT32_MAX) {
    throw std::invalid_argument(text);
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

void UserLevel::Init() {
  if (!levelInfoList.empty()) return;
  LoadUserLevelFile(LoadTextResource("settings_level"));
  if (levelInfoList.size() < static_cast<size_t>(MAX_USER_LEVEL)) {
    engine::Log::Error("settings_level has {} levels, {} expected", levelInfoList.size(),
                       MAX_USER_LEVEL);
  }
}

void UserLevel::LoadUserLevelFile(const std::string& text) {
  std::istringstream in(text);
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, ',');) fields.push_back(field);
    try {
      if (fields.size() < 4) throw std::invalid_argument("fewer than four fields");
      // Fields after the fourth are ignored. A failed number throws before anything is appended,
      // so no partial row gets in.
      levelInfoList.push_back({fields[0], ParseInt(fields[1]), ParseInt(fields[2]), fields[3]});
    } catch (const std::exception&) {
      engine::Log::Error("settings_level line {} is malformed: \"{}\"", lineNumber, line);
    }
  }
}

LevelInfo UserLevel::GetLevelInfo(int levelId) {
  if (levelInfoList.empty()) return {std::to_string(levelId), INT32_MAX, INT32_MAX, ""};
  const int last = static_cast<int>(levelInfoList.size());
  // With 99 rows, level 0 reads row 1 and level 120 reads row 99, at index 98.
  const int row = levelId < 1 ? 1 : (levelId > last ? last : levelId);
  return levelInfoList[static_cast<size_t>(row - 1)];
}

UserLevel::Bonus UserLevel::GetBonus(int randomId) {
  // The bonus is a member reused between calls, so the previous reward must be cleared first.
  bonus.Reset();
  bonus.gemNum = 1;
  if (randomId == 2) {
    bonus.coinNum = 5000;
  } else if (randomId == 1) {
    bonus.item.AddRandom();
  } else if (randomId == 0) {
    bonus.heartNum += 10;
  }
  return bonus;
}

}  // namespace vexilora
