#include "game/rankings/OverallRankingHeader.h"

namespace vexilora {

void OverallRankingHeader::OnLoad() {}

}  // namespace vexilora
