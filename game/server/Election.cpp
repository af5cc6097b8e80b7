/*
 * Writes the shared election state: InitRequestData and Reset set the request, while StoreResponse
 * replaces number, period and ranking together.
 */
#include "game/server/Election.h"

namespace vexilora {

void Election::InitRequestData(Request request_, const std::string& number_) {
  request = request_;
  number = number_;
}

void Election::ResetResponseData() {
  period.clear();
  ranking.clear();
}

bool Election::StoreResponse(const ElectionResponseData& answer) {
  if (answer.ret != 1) return false;
  // The answer's number overwrites the requested one, so an answer without that key leaves it
  // empty.
  number = answer.number;
  period = answer.period;
  ranking.clear();
  for (const auto& member : answer.ranking) {
    ranking.push_back(MemberData{member.name, member.point, member.ranking});
  }
  return true;
}

void Election::Reset() {
  request = Request::None;
  number.clear();
  period.clear();
  ranking.clear();
}

}  // namespace vexilora
