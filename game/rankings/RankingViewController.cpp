#include "game/rankings/RankingViewController.h"

namespace vexilora {

void RankingViewController::OnLoad() {}

}  // namespace vexilora
