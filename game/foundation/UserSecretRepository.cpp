#include "game/foundation/UserSecretRepository.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "game/foundation/RecordStore.h"

namespace vexilora {

UserSecretRepository::Record UserSecretRepository::Get() const {
  const std::string text = LoadData(key);
  if (text.empty()) return {};
  Record record;
  // No parser message is kept: it could quote part of the secret.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_object() && json.value("user_id", nlohmann::json()).is_string() &&
      json.value("user_secret", nlohmann::json()).is_string()) {
    record.userId = json["user_id"].get<std::string>();
    record.secret = json["user_secret"].get<std::string>();
  } else {
    MoveAside(key, "not a readable record");
  }
  return record;
}

void UserSecretRepository::Set(const std::string& userId, const std::string& secret) const {
  // A new file starts as owner-only; the atomic replace keeps the
  // permissions of the file it replaces.
  const std::string path = FilePath(key);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  nlohmann::ordered_json json;
  json["user_id"] = userId;
  json["user_secret"] = secret;
  SaveData(key, RecordStore::Dump(json));
}

}  // namespace vexilora
