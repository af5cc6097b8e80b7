/*
 * Lets the player edit a nickname and has the server rule on it. OnLoad finds the parts and wires
 * the buttons, and Open fills the field and keeps the two close callbacks. Yes turns away an empty
 * name or sends a request, whose result code ends in a new title or in CloseYes. Both ways of
 * closing meet in Close, where mClosing lets just the first one through.
 */
#include "game/profile/EditUserPopup.h"

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "game/server/Endpoints.h"
#include "game/ui/DialogParts.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/PopupAnimation.h"

namespace vexilora {

void EditUserPopup::OnLoad() {
  viewAnim = DialogParts::FindPopupAnimation(*this, "viewAnim", "Panel");
  titleText = DialogParts::FindText(*this, "titleText", "Panel/TitleText");
  userNameInput = DialogParts::Find(*this, "userNameInput", "Panel/UserNameInput");
  yesButton = DialogParts::Find(*this, "yesButton", "Panel/YesButton");
  noButton = DialogParts::Find(*this, "noButton", "Panel/NoButton");
  mBackgroundAnim = DialogParts::FindFadeAnimation(*this, "bgImageAnim", "Background");
  DialogParts::WireThrottled(yesButton, [this] { OnYes(); });
  DialogParts::WireThrottled(noButton, [this] { CloseNo(); });
  // Enter in the field is a tap on Yes, throttle included.
  if (userNameInput && userNameInput->textInput() && yesButton && yesButton->button()) {
    userNameInput->textInput()->onSubmit.Connect([this](const std::string&) { yesButton->button()->Click(); });
  }
}

void EditUserPopup::Open(engine::Node& parent, const std::string& title, const std::string& defaultValue,
                         std::function<void()> onOpened, std::function<void()> onClosedYes,
                         std::function<void()> onClosedNo) {
  node().SetParent(parent);
  ShowTitle(title);
  if (userNameInput && userNameInput->textInput()) {
    // The default value is set without notification, as it is not an edit by the player.
    userNameInput->textInput()->SetTextWithoutNotify(defaultValue);
    userNameInput->textInput()->Focus();
  }
  onPopupClosedYes = std::move(onClosedYes);
  onPopupClosedNo = std::move(onClosedNo);
  DialogParts::OpenAnimated(viewAnim, mBackgroundAnim, std::move(onOpened));
}

std::string EditUserPopup::GetUserName() const {
  return userNameInput && userNameInput->textInput() ? userNameInput->textInput()->text() : std::string();
}

void EditUserPopup::OnYes() {
  // Once the dialog is closing, no further request goes out.
  if (mClosing) return;
  // The tap took the focus off the field; it goes back, so that the player
  // can correct the name at once after a refusal.
  if (userNameInput && userNameInput->textInput()) userNameInput->textInput()->Focus();
  const std::string name = GetUserName();
  // An empty name is refused here without asking the server.
  if (name.empty()) {
    ShowTitle(NO_NAME_MESSAGE);
    return;
  }
  EditUserNameViaAPI(name);
}

void EditUserPopup::EditUserNameViaAPI(const std::string& userName) {
  // The token is copied into the callbacks, which may run after the dialog is gone. It is tested
  // first, because destroyed() may be called just while the object still exists.
  const engine::LifeToken dialog = Token();
  auto shown = [this, dialog] { return !engine::IsExpired(dialog) && !destroyed(); };
  networkUtils.Request<UserResponseData>(
      "edit_user_name", Endpoints::EditUserName(userModel.GetId(), userName),
      [this, shown, userName](const UserResponseData& data) {
        if (shown()) {
          UpdateUserResponseData(data, userName);
        } else if (data.ret == 1) {
          // The dialog's own userModel may be gone by now, so a temporary UserModel stores the
          // name.
          UserModel().SetName(userName);
        }
      },
      [this, shown] {
        if (shown()) ShowTitle(CONNECTION_MESSAGE);
      });
}

void EditUserPopup::UpdateUserResponseData(const UserResponseData& data) {
  // Takes the name from the field as it is now; the request callback passes the name it sent
  // instead.
  UpdateUserResponseData(data, GetUserName());
}

void EditUserPopup::UpdateUserResponseData(const UserResponseData& data, const std::string& userName) {
  switch (data.ret) {
    case 1:
      userModel.SetName(userName);
      // If No was tapped while the request was under way, the name is still stored, but this call
      // does nothing and the No callback stays the one that runs.
      CloseYes();
      break;
    case 110:
      ShowTitle(NOT_REGISTERED_MESSAGE);
      break;
    case 111:
      ShowTitle(NAME_TAKEN_MESSAGE);
      break;
    case 112:
      ShowTitle(NAME_TOO_LONG_MESSAGE);
      break;
    // Other codes leave the title as it is and the dialog open.
    default:
      break;
  }
}

void EditUserPopup::CloseYes() { Close(true); }

void EditUserPopup::CloseNo() { Close(false); }

void EditUserPopup::Close(bool yes) {
  // A second tap, or Yes after No, must not start another close or change which callback runs.
  if (mClosing) return;
  mClosing = true;
  if (userNameInput && userNameInput->textInput()) userNameInput->textInput()->Blur();
  DialogParts::CloseAnimated(*this, viewAnim, mBackgroundAnim, [this, yes] {
    // The callback is copied to a local, so it stays valid while it runs even if it replaces the
    // stored one.
    auto closed = yes ? onPopupClosedYes : onPopupClosedNo;
    if (closed) closed();
  });
}

void EditUserPopup::ShowTitle(const std::string& text) {
  if (titleText) titleText->value = text;
}

}  // namespace vexilora
