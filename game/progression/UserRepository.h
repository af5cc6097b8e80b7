#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "game/foundation/LocalFileRepository.h"

namespace vexilora {

// Key "user_id": the id the game server issued for this player.
class UserRepository : public LocalFileRepository {
 public:
  static constexpr const char* keyId = "user_id";
  // The server's ids are positive decimal numbers of at most this many digits.
  static constexpr std::size_t MAX_ID_DIGITS = 18;

  // Whether `id` is one the server could have issued: 1 … MAX_ID_DIGITS
  // decimal digits, not all zeros, nothing else.
  static bool IsServerId(std::string_view id);

  // The stored id; "" while no user exists yet. A stored value that is not a
  // server id is damage and is set aside. A missing or damaged id is taken
  // back from the secret's record, which names the id it was issued with
  // and is saved before this key (UserSecretRepository), and stored again.
  std::string GetId() const;
  void SetId(const std::string& newValue) const { SaveData(keyId, newValue); }
};

}  // namespace vexilora
