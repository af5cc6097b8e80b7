#include "game/rankings/RankingHistoryViewController.h"

namespace vexilora {

void RankingHistoryViewController::OnLoad() {}

}  // namespace vexilora
