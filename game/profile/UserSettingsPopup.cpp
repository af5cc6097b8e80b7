#include "game/profile/UserSettingsPopup.h"

#include "engine/core/Node.h"

namespace vexilora {

void UserSettingsPopup::OnLoad() {}

void UserSettingsPopup::Open(engine::Node& /*parent*/, std::function<void()> onOpened, std::function<void()> onClosed) {
  onPopupClosed = std::move(onClosed);
  if (onOpened) onOpened();
}

void UserSettingsPopup::Close() {
  if (onPopupClosed) onPopupClosed();
  node().Destroy();
}

}  // namespace vexilora
