#include "game/profile/EditUserPopup.h"

#include "engine/core/Node.h"

namespace vexilora {

void EditUserPopup::OnLoad() {}

void EditUserPopup::Open(engine::Node& /*parent*/, const std::string& /*title*/, const std::string& /*defaultValue*/,
                         std::function<void()> onOpened, std::function<void()> onClosedYes,
                         std::function<void()> onClosedNo) {
  onPopupClosedYes = std::move(onClosedYes);
  onPopupClosedNo = std::move(onClosedNo);
  if (onOpened) onOpened();
}

std::string EditUserPopup::GetUserName() const { return {}; }

void EditUserPopup::EditUserNameViaAPI(const std::string& /*userName*/) {}

void EditUserPopup::UpdateUserResponseData(const UserResponseData& /*data*/) {}

void EditUserPopup::CloseYes() {}

void EditUserPopup::CloseNo() {}

}  // namespace vexilora
