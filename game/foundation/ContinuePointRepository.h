#pragma once

#include <string>

#include "game/foundation/LocalFileRepository.h"

namespace vexilora {

// Key "continue_point": a decimal number, "0" when absent. Reserved.
class ContinuePointRepository : public LocalFileRepository {
 public:
  static constexpr const char* key = "continue_point";

  std::string Get() const { return LoadDataWithDefault(key, "0"); }
  void Update(const std::string& newValue) const { SaveData(key, newValue); }
  void Delete() const { SaveData(key, ""); }
};

}  // namespace vexilora
