#include "game/rankings/OverallHistoryViewController.h"

namespace vexilora {

void OverallHistoryViewController::OnLoad() {}

}  // namespace vexilora
