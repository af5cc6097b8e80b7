#include "game/rankings/UserRankingViewController.h"

namespace vexilora {

void UserRankingViewController::OnLoad() {}

}  // namespace vexilora
