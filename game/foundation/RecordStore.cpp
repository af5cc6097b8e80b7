/*
 * Writes records on one line; the default strict handler would throw on invalid UTF-8.
 */
#include "game/foundation/RecordStore.h"

namespace vexilora {

std::string RecordStore::Dump(const nlohmann::ordered_json& json) {
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vexilora
