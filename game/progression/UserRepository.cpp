#include "game/progression/UserRepository.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/foundation/UserSecretRepository.h"

namespace vexilora {

bool UserRepository::IsServerId(std::string_view id) {
  return !id.empty() && id.size() <= MAX_ID_DIGITS &&
         std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         id.find_first_not_of('0') != std::string_view::npos;
}

std::string UserRepository::GetId() const {
  std::string id = LoadData(keyId);
  if (IsServerId(id)) return id;
  if (!id.empty()) MoveAside(keyId, "not a user id");
  // Without this, the top screen would make a new player on the server and
  // copy that player's first level and empty points over the real ones.
  const std::string recorded = UserSecretRepository().Get().userId;
  if (!IsServerId(recorded)) return "";
  engine::Log::Warn("UserRepository: the user id was missing or damaged; taken back from the secret's record");
  SetId(recorded);
  return recorded;
}

}  // namespace vexilora
