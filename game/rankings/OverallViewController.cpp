#include "game/rankings/OverallViewController.h"

namespace vexilora {

void OverallViewController::OnLoad() {}

}  // namespace vexilora
