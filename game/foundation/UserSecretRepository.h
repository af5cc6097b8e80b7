#pragma once

#include <string>

#include "game/foundation/LocalFileRepository.h"

namespace vexilora {

// Key "user_secret": the secret the game server issued with the user id, as
// {"user_id":"…","user_secret":"…"}, readable by the player's account only.
// The secret is kept with the id it belongs to, so it is only ever sent with
// that id. Its text is never logged, not even when the record is damaged.
// The record is written when the player is created, before "user_id", also
// with an empty secret from a server that issues none: it is what names the
// player when "user_id" is lost.
class UserSecretRepository : public LocalFileRepository {
 public:
  static constexpr const char* key = "user_secret";

  struct Record {
    std::string userId;
    std::string secret;
  };

  // The stored record; empty fields when there is none or it is damaged.
  Record Get() const;
  void Set(const std::string& userId, const std::string& secret) const;
};

}  // namespace vexilora
