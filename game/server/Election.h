#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/server/ResponseRecords.h"

namespace vexilora {

// The latest member-election answer, shared by the top, results and ranking
// screens for the life of the process. Never saved.
class Election {
 public:
  enum class Request : std::int32_t { History = 0, Now = 1, None = 2 };

  static inline Request request = Request::None;
  static inline std::string number;
  static inline std::string period;
  static inline std::vector<MemberData> ranking;

  // Which election the ranking screen is to show.
  static void InitRequestData(Request request_, const std::string& number_);
  // Empties the shown answer; the request and its number stay.
  static void ResetResponseData();
  // Keeps an election answer when its ret is 1 and reports whether it did;
  // any other ret changes nothing and the caller skips its display step.
  static bool StoreResponse(const ElectionResponseData& answer);

  static void Reset();
};

}  // namespace vexilora
