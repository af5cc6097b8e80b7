#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/progression/UserModel.h"
#include "game/server/NetworUtils.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class LoadingPopup;

// What the two forms of the user settings share (the panel of the profile
// screen, UserSettingsView, and the dialog, UserSettingsPopup): the nickname
// with its button, which opens the nickname dialog, the player's own icon
// and the favourite member's icon, each with a button that picks a photo.
//
// The own icon is uploaded and stored in the icon file only once the server
// has taken it; while it travels the form's loading indicator is shown, and
// a refusal or a failed upload keeps the old icon and says so. The member
// icon is stored on the phone only, for the favourite member.
//
// Parts, below the form's part prefix (props may name other paths):
// "UserNameButton", "UserNameText" (the nickname; the layout's text stands
// while there is none), "UserIconButton", "UserIconImage",
// "MemberIconButton", "MemberIconImage", and "LoadingPopup" (a LoadingPopup
// placed in the form).
class UserSettingsForm : public engine::Behaviour {
 public:
  static constexpr const char* EDIT_USER_TITLE = "ユーザーランキングのニックネーム設定";
  static constexpr const char* LOADING_TITLE = "ロード中";
  // The upload failed or its answer could not be read.
  static constexpr const char* UPLOAD_FAILED_MESSAGE =
      "アイコンを登録できませんでした。\nインターネットに接続してください。";
  // The server answered, but did not take the picture.
  static constexpr const char* UPLOAD_REFUSED_MESSAGE = "アイコンを登録できませんでした。";

  // Shows the stored icon in userIconImage; a widget without one keeps its
  // picture.
  void UpdateUserIcon();
  // Shows the favourite's icon (its photo, else its packaged picture) in
  // memberIconImage; nothing without a favourite.
  void UpdateMemberIcon();
  // Shows the player's nickname in userNameText.
  void UpdateUserName();
  // Picks a photo for the own icon (mIsSettingUserIcon) or the favourite's.
  void PickImage(int maxSize);
  // Uploads the own icon; stored and shown when the server takes it. The
  // answer is applied to the record and the file even when the form is gone
  // by then; only the form's widgets and messages need the form.
  void UploadUserImageFile(const std::vector<std::uint8_t>& imageData);
  // The nickname dialog with the current name, over the form.
  void OpenEditUserPopup();

  engine::Node* userNameButton = nullptr;
  engine::Node* userIconButton = nullptr;
  engine::Node* memberIconButton = nullptr;
  engine::Node* userIconImage = nullptr;
  engine::Node* memberIconImage = nullptr;
  engine::Text* userNameText = nullptr;
  LoadingPopup* loadingPopup = nullptr;
  bool mIsSettingUserIcon = true;
  UserModel userModel;
  NetworUtils networkUtils;

 protected:
  // Finds the parts below `prefix` ("" or "Panel/"), wires the buttons and
  // shows the stored name and icons.
  void LoadForm(const std::string& prefix);
  // Where the nickname dialog and the messages are attached.
  virtual engine::Node& DialogParent() = 0;

 private:
  void OnUserNameButton();
  void OnIconButton(bool userIcon);
  void ShowUploadMessage(const std::string& message);

  std::string mNoNameText;
};

}  // namespace vexilora
