#pragma once

#include <cstdint>
#include <string>

namespace vexilora {

// One row of the level table.
struct LevelInfo {
  std::string levelId;            // the level number as written in the table
  std::int32_t needExpNum = 0;    // experience that fills this level
  std::int32_t needCoinNum = 0;   // coins paid to rise from this level to the next
  std::string title;              // shown with the level
};

}  // namespace vexilora
