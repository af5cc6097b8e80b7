#pragma once

#include <string>

#include "game/foundation/LocalFileRepository.h"

namespace vexilora {

// Key "user_id": the id the game server issued for this player.
class UserRepository : public LocalFileRepository {
 public:
  static constexpr const char* keyId = "user_id";

  // "" while no user exists yet.
  std::string GetId() const { return LoadData(keyId); }
  void SetId(const std::string& newValue) const { SaveData(keyId, newValue); }
};

}  // namespace vexilora
