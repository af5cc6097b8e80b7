#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/server/ResponseRecords.h"

namespace vexilora {

// The last election result the top screen showed, stored under
// "top_election_cache" so that the next start shows it while the server's
// answer is on its way. Only a picture of what was shown: a lost or damaged
// copy brings back the placeholder and nothing else.
class ElectionCache {
 public:
  static constexpr const char* storeName = "top_election_cache";

  struct Entry {
    std::string number;
    std::vector<MemberData> ranking;

    nlohmann::ordered_json ToJson() const;
    void FromJson(const nlohmann::json& json);
  };

  // The stored result; none when nothing was stored or it names no election.
  static std::optional<Entry> Load();
  static void Save(const std::string& number, const std::vector<MemberData>& ranking);
};

}  // namespace vexilora
