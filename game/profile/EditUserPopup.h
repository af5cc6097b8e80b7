#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "game/progression/UserModel.h"
#include "game/server/NetworUtils.h"
#include "game/server/ResponseRecords.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class PopupAnimation;

// The nickname dialog (template "EditUserPopup").
class EditUserPopup : public engine::Behaviour {
 public:
  static constexpr const char* TEMPLATE = "EditUserPopup";

  void OnLoad() override;

  // Attaches the dialog under `parent`, shows `title` and `defaultValue`,
  // keeps the close callbacks and plays the open animation; `onOpened` runs
  // when it ends.
  void Open(engine::Node& parent, const std::string& title, const std::string& defaultValue,
            std::function<void()> onOpened, std::function<void()> onClosedYes, std::function<void()> onClosedNo);
  std::string GetUserName() const;
  void EditUserNameViaAPI(const std::string& userName);
  void UpdateUserResponseData(const UserResponseData& data);
  void CloseYes();
  void CloseNo();

  engine::Text* titleText = nullptr;
  engine::Node* yesButton = nullptr;
  engine::Node* noButton = nullptr;
  engine::Node* userNameInput = nullptr;
  PopupAnimation* viewAnim = nullptr;
  std::function<void()> onPopupClosedYes;
  std::function<void()> onPopupClosedNo;
  UserModel userModel;
  NetworUtils networkUtils;
};

}  // namespace vexilora
