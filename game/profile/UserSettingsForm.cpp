/*
 * Drives the nickname and the two icons of the user settings for the forms that derive from it.
 * LoadForm must run first: it finds the parts, wires the buttons and shows the stored values. A
 * picked photo then takes one of two paths, an upload for the player's own icon or a local store
 * for the favourite's. Uploads and the nickname dialog can finish after the form has gone, so
 * their callbacks test a life token before touching it.
 */
#include "game/profile/UserSettingsForm.h"

#include <exception>

#include "engine/core/Components.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Files.h"
#include "game/common/SoundManager.h"
#include "game/common/ViewHelpers.h"
#include "game/foundation/AppManager.h"
#include "game/profile/EditUserPopup.h"
#include "game/profile/IconPictures.h"
#include "game/server/ResponseRecords.h"
#include "game/ui/DialogParts.h"
#include "game/ui/LoadingPopup.h"
#include "game/ui/Popup.h"

namespace vexilora {

namespace {

// Work that outlives the form checks this before it touches the form: the
// token first, so that a form already freed is never read.
bool StillThere(const engine::LifeToken& token, const engine::Behaviour* form) {
  return !engine::IsExpired(token) && !form->destroyed();
}

}  // namespace

void UserSettingsForm::LoadForm(const std::string& prefix) {
  auto find = [this, &prefix](const char* key, const char* name) {
    // The prefix goes before the default name only: "Panel/" and "UserNameButton" give
    // "Panel/UserNameButton".
    return DialogParts::Find(*this, key, (prefix + name).c_str());
  };
  userNameButton = find("userNameButton", "UserNameButton");
  userIconButton = find("userIconButton", "UserIconButton");
  memberIconButton = find("memberIconButton", "MemberIconButton");
  userIconImage = find("userIconImage", "UserIconImage");
  memberIconImage = find("memberIconImage", "MemberIconImage");
  if (auto* n = find("userNameText", "UserNameText")) userNameText = n->text();
  if (auto* n = find("loadingPopup", "LoadingPopup")) loadingPopup = n->Get<LoadingPopup>();
  // Kept before UpdateUserName below can overwrite the layout's text, which is shown again
  // whenever the name is empty.
  if (userNameText) mNoNameText = userNameText->value;

  DialogParts::WireThrottled(userNameButton, [this] { OnUserNameButton(); });
  DialogParts::WireThrottled(userIconButton, [this] { OnIconButton(true); });
  DialogParts::WireThrottled(memberIconButton, [this] { OnIconButton(false); });

  userModel.Load();
  UpdateUserName();
  UpdateUserIcon();
  UpdateMemberIcon();
}

void UserSettingsForm::OnUserNameButton() {
  views::PlayClick();
  // The nickname is for the ranking, which needs a favourite member.
  if (!userModel.IsNoFavorite()) OpenEditUserPopup();
}

void UserSettingsForm::OnIconButton(bool userIcon) {
  views::PlayClick();
  // Set before picking, because the photo arrives in a callback that reads this flag to choose its
  // path.
  mIsSettingUserIcon = userIcon;
  PickImage(-1);
}

void UserSettingsForm::UpdateUserIcon() { views::ShowTexture(userIconImage, AppManager::GetUserIconImage()); }

void UserSettingsForm::UpdateMemberIcon() {
  if (userModel.IsNoFavorite()) return;
  views::ShowMemberFace(memberIconImage, userModel.Entity().favorite);
}

void UserSettingsForm::UpdateUserName() {
  if (!userNameText) return;
  const std::string& name = userModel.Entity().name;
  userNameText->value = name.empty() ? mNoNameText : name;
}

void UserSettingsForm::PickImage(int maxSize) {
  AppUtils::PickPhoto(
      maxSize,
      [this](const engine::Picture& photo) {
        // The button tapped last decides what the photo is for.
        if (mIsSettingUserIcon) {
          auto jpeg = AppUtils::PrepareIconJpeg(photo, AppUtils::USER_ICON_SIZE);
          // An empty result means there is nothing to upload; returning before the loading popup
          // opens matters, as only the end of an upload closes it.
          if (jpeg.empty()) return;
          if (loadingPopup) loadingPopup->Open(LOADING_TITLE);
          UploadUserImageFile(jpeg);
          return;
        }
        if (userModel.IsNoFavorite()) return;
        // The favourite is read when the photo arrives, not when the button was tapped, so the
        // photo goes to whoever is the favourite by then.
        const std::string member = userModel.Entity().favorite;
        if (AppUtils::StoreMemberIcon(member, AppUtils::PrepareIconJpeg(photo, AppUtils::MEMBER_ICON_SIZE)))
          UpdateMemberIcon();
      },
      Token());
}

void UserSettingsForm::UploadUserImageFile(const std::vector<std::uint8_t>& imageData) {
  const engine::LifeToken form = Token();
  // Both callbacks call this first, so that the loading popup closes on every outcome. The result
  // tells them whether the form may still be used; when it is false, nothing may be reached
  // through `this`.
  auto finished = [this, form] {
    const bool shown = StillThere(form, this);
    if (shown && loadingPopup) loadingPopup->Close();
    return shown;
  };
  networkUtils.PostUserImage(
      userModel.GetId(), imageData,
      [this, finished, imageData](const std::string& body) {
        const bool shown = finished();
        int ret = 0;
        try {
          // An unreadable body throws and is reported like a failed connection, while a readable
          // answer other than ret 1 counts as a refusal.
          ret = ReadResponse<ResponseData>(body).ret;
        } catch (const std::exception& e) {
          engine::Log::Warn("upload_user_image failed: {}", e.what());
          if (shown) ShowUploadMessage(UPLOAD_FAILED_MESSAGE);
          return;
        }
        if (ret != 1) {
          engine::Log::Info("upload_user_image refused: ret {}", ret);
          if (shown) ShowUploadMessage(UPLOAD_REFUSED_MESSAGE);
          return;
        }
        // The file is replaced only after ret 1, and before UpdateUserIcon, so the new picture is
        // in place when the icon is shown again. If writing fails, the widget keeps its old
        // picture and the player gets the refusal message, although the server has accepted the
        // upload.
        if (!engine::Files::ReplaceAtomically(AppManager::GetUserIconPath(), imageData)) {
          engine::Log::Warn("upload_user_image: cannot write {}", AppManager::GetUserIconPath());
          if (shown) ShowUploadMessage(UPLOAD_REFUSED_MESSAGE);
          return;
        }
        if (shown) UpdateUserIcon();
      },
      [this, finished](const std::string& error) {
        engine::Log::Warn("upload_user_image failed: {}", error);
        if (finished()) ShowUploadMessage(UPLOAD_FAILED_MESSAGE);
      });
}

void UserSettingsForm::OpenEditUserPopup() {
  engine::Node& parent = DialogParent();
  engine::Node& dialog = Popup::Create(EditUserPopup::TEMPLATE, parent);
  auto* popup = dialog.Get<EditUserPopup>();
  if (!popup) return;
  const engine::LifeToken form = Token();
  // The dialog hangs under DialogParent(), which need not be the form's own node, so its callback
  // checks the form before refreshing the name.
  popup->Open(parent, EDIT_USER_TITLE, userModel.Entity().name, nullptr,
              [this, form] {
                if (StillThere(form, this)) UpdateUserName();
              },
              nullptr);
}

void UserSettingsForm::ShowUploadMessage(const std::string& message) { Popup::OpenYesPopup(DialogParent(), message); }

}  // namespace vexilora
