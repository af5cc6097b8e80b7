#include "game/foundation/RecordStore.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace vexilora {

std::string RecordStore::Dump(const nlohmann::ordered_json& json) {
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string RecordStore::MoveAside(const std::string& key, const std::string& reason) {
  namespace fs = std::filesystem;
  const std::string path = LocalFileRepository::FilePath(key);
  std::string target = path + ".damaged";
  std::error_code ec;
  // An earlier damaged copy is kept too.
  for (int n = 1; fs::exists(target, ec) && n < 1000; ++n) {
    target = path + ".damaged." + std::to_string(n);
  }
  fs::rename(path, target, ec);
  if (ec) {
    engine::Log::Error("RecordStore: \"{}\" is damaged ({}) and could not be moved aside: {}", key,
                       reason, ec.message());
    return "";
  }
  engine::Log::Error("RecordStore: \"{}\" is damaged ({}); moved to {} and started afresh", key,
                     reason, target);
  return target;
}

}  // namespace vexilora
