#pragma once

#include <string>

#include "game/foundation/LocalFileRepository.h"

namespace vexilora {

// Key "today": a local date "yyyy/MM/dd". Reserved; no screen uses it.
class DateRepository : public LocalFileRepository {
 public:
  static constexpr const char* key = "today";

  std::string Get() const { return LoadData(key); }
  void Update(const std::string& newValue) const { SaveData(key, newValue); }
  void Delete() const { SaveData(key, ""); }
};

}  // namespace vexilora
