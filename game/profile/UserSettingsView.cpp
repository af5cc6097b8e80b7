#include "game/profile/UserSettingsView.h"

namespace vexilora {

void UserSettingsView::OnLoad() {}

}  // namespace vexilora
