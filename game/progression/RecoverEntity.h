#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "game/foundation/RecordStore.h"

namespace vexilora {

// Stored under "recover": the server date-time of the last heart change.
struct RecoverEntity {
  std::string updatedDate;

  nlohmann::ordered_json ToJson() const { return {{"updatedDate", updatedDate}}; }
  void FromJson(const nlohmann::json& json) { RecordStore::Read(json, "updatedDate", updatedDate); }
};

}  // namespace vexilora
