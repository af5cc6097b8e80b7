#pragma once

#include "backend/Store.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace vexilora::backend {

// A quiz catalogue that is not in the shape the game reads.
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Checks a catalogue {"quiz": [...], "choice": [...]} member by member (every
// quiz has the nine string members, with decimal id, type and group; every
// choice row has choice_id and choice) and answers it re-serialised with only
// those members. Throws ContentError naming the first fault.
std::string NormalizeQuizSet(const nlohmann::json& catalogue);

// True for an app id the server accepts: 1 to 32 of a-z, 0-9, "_" and "-".
// App ids name a folder of the image store, so nothing else may pass.
bool IsValidAppId(const std::string& appId);

// Reads groups.json, elections.json and quizzes.json under dir, and with
// samplePlayers also players.json. A missing file is skipped with a warning;
// a file that is present but broken throws ContentError.
SeedContent LoadSeedContent(const std::filesystem::path& dir, bool samplePlayers);

}  // namespace vexilora::backend
