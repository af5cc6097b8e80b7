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

class FadeAnimation;
class PopupAnimation;

// The nickname dialog (template "EditUserPopup"). Yes sends the typed name
// to the server, which rules on it; only its yes stores the name in the user
// record and closes the dialog. A refusal or a failed request is shown in
// the title and the dialog stays open for another try. No closes it.
//
// Parts (props may name other paths): the panel "Panel" with its
// PopupAnimation, the title "Panel/TitleText", the field
// "Panel/UserNameInput" (a text input; Enter in it taps Yes), the buttons
// "Panel/YesButton" and "Panel/NoButton", and an optional dimmed
// "Background" with a FadeAnimation.
class EditUserPopup : public engine::Behaviour {
 public:
  static constexpr const char* TEMPLATE = "EditUserPopup";
  static constexpr const char* NO_NAME_MESSAGE = "ニックネームが入力されていません";
  static constexpr const char* NOT_REGISTERED_MESSAGE = "登録できませんでした";
  static constexpr const char* NAME_TAKEN_MESSAGE = "そのニックネームは利用されています";
  static constexpr const char* NAME_TOO_LONG_MESSAGE = "ニックネームは40文字まで";
  static constexpr const char* CONNECTION_MESSAGE = "インターネットに接続してください";

  void OnLoad() override;

  // Attaches the dialog under `parent`, shows `title` and `defaultValue`
  // (with the focus in the field), keeps the close callbacks and plays the
  // open animation; `onOpened` runs when it ends.
  void Open(engine::Node& parent, const std::string& title, const std::string& defaultValue,
            std::function<void()> onOpened, std::function<void()> onClosedYes, std::function<void()> onClosedNo);
  std::string GetUserName() const;
  // Sends the name; the answer arrives later. An answer that arrives after
  // the dialog is gone still stores an accepted name, so that the record
  // says what the server holds.
  void EditUserNameViaAPI(const std::string& userName);
  // Applies an answer to the request for the name now in the field.
  void UpdateUserResponseData(const UserResponseData& data);
  // Applies an answer to the request that sent `userName`: the name stored
  // on a yes is the one the server accepted, even when the field was edited
  // while the answer was on its way.
  void UpdateUserResponseData(const UserResponseData& data, const std::string& userName);
  // Close animation, then the callback, then the dialog is destroyed. Only
  // the first close of either kind counts.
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

 private:
  void OnYes();
  void Close(bool yes);
  void ShowTitle(const std::string& text);

  FadeAnimation* mBackgroundAnim = nullptr;
  bool mClosing = false;
};

}  // namespace vexilora
