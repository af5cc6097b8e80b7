/*
 * Runs the profile screen: it shows the points, plays and favourite from the user record and turns
 * the two sound switches into settings. OnLoad finds the widgets, connects the handlers and fills
 * the texts; OnStart then sets the switches from soundModel, which relies on those handlers being
 * connected already. A switch change, by the player or from OnStart, goes through one handler to
 * both SoundManager and soundModel.
 */
#include "game/profile/ProfileViewController.h"

#include <string>

#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/common/SoundManager.h"
#include "game/foundation/AppManager.h"
#include "game/progression/FavoriteSettingButton.h"

namespace vexilora {

namespace {

// The prop wins only when it is present and a string; a missing key or a value such as a number
// gives the fallback, which must not be null because a std::string is built from it.
std::string PropPath(const nlohmann::json& props, const char* key, const char* fallback) {
  if (props.is_object()) {
    auto it = props.find(key);
    if (it != props.end() && it->is_string()) return it->get<std::string>();
  }
  return fallback;
}

}  // namespace

std::string ProfileViewController::PointText(std::int32_t pointNum) { return std::to_string(pointNum) + " pt"; }

std::string ProfileViewController::PlayText(std::int32_t playCount) { return std::to_string(playCount) + " 回"; }

void ProfileViewController::OnLoad() {
  // A part that is not found leaves its pointer null; the uses here and in OnStart check for that.
  auto find = [this](const char* key, const char* fallback) { return node().Find(PropPath(props(), key, fallback)); };
  backButton = find("backButton", "TitleBar/BackButton");
  userMemberButton = find("userMemberButton", "FavoriteCard/MemberButton");
  if (auto* n = find("favoriteSettingButton", "FavoriteCard/Favorite")) favoriteSettingButton = n->Get<FavoriteSettingButton>();
  if (auto* n = find("seToggleButton", "SoundCard/SeRow/Toggle")) seToggleButton = n->toggle();
  if (auto* n = find("bgmToggleButton", "SoundCard/BgmRow/Toggle")) bgmToggleButton = n->toggle();
  if (auto* n = find("pointNumText", "TotalsCard/PointRow/Value")) pointNumText = n->text();
  if (auto* n = find("playNumText", "TotalsCard/PlayRow/Value")) playNumText = n->text();

  if (backButton && backButton->button()) backButton->button()->OnClick([this] { OnBackButtonClicked(); });
  if (userMemberButton && userMemberButton->button())
    userMemberButton->button()->OnClick([this] { OnUserMemberButtonClicked(); });
  if (seToggleButton) seToggleButton->onValueChanged.Connect([this](bool on) { OnSeToggleValueChanged(on); });
  if (bgmToggleButton) bgmToggleButton->onValueChanged.Connect([this](bool on) { OnBgmToggleValueChanged(on); });

  userModel.Load();
  const auto& user = userModel.Entity();
  if (pointNumText) pointNumText->value = PointText(user.pointNum);
  if (playNumText) playNumText->value = PlayText(user.playCount);
  // The favourite's name beside the icon; the layout's "not set" otherwise.
  if (auto* n = find("favoriteNameText", "FavoriteCard/FavoriteNameText"); n && n->text() && !user.favorite.empty())
    n->text()->value = user.favorite;
}

void ProfileViewController::OnStart() {
  // Every part of the scene has loaded by now: the favourite's icon widget
  // and the sound player, which the switches reach when they are set.
  if (favoriteSettingButton) favoriteSettingButton->UpdateImage(userModel.Entity().favorite);
  // Setting a switch that differs from the layout notifies, which applies
  // the stored value to the sound player and stores it again unchanged.
  if (seToggleButton) seToggleButton->SetIsOn(soundModel.IsSeOn());
  if (bgmToggleButton) bgmToggleButton->SetIsOn(soundModel.IsBgmOn());
  // Needed when the stored music setting equals the layout's, as no notification then starts the
  // track. If the handler has already started it, StartBgm sees the same name and returns.
  if (auto* sound = SoundManager::Instance()) sound->StartBgm(SoundManager::BGM_TOP);
}

void ProfileViewController::OnBackKey() { OnBackButtonClicked(); }

void ProfileViewController::OnBackButtonClicked() {
  if (auto* sound = SoundManager::Instance()) sound->PlaySeOff();
  engine::SceneManager::Load("Top");
}

void ProfileViewController::OnUserMemberButtonClicked() {
  if (auto* sound = SoundManager::Instance()) sound->PlayClickSound();
  // Set before the load, so that the member screen, which leaves by the previous screen name, can
  // return here.
  AppManager::SetPrevSceneName("Profile");
  engine::SceneManager::Load("Member");
}

void ProfileViewController::OnSeToggleValueChanged(bool isOn) {
  SoundManager::SetPlaySe(isOn);
  soundModel.SetSeOn(isOn);
}

void ProfileViewController::OnBgmToggleValueChanged(bool isOn) {
  // The flag comes first because StartBgm returns at once while music is off. The setting is
  // stored even without a sound player; only starting and stopping need one.
  SoundManager::SetPlayBgm(isOn);
  soundModel.SetBgmOn(isOn);
  auto* sound = SoundManager::Instance();
  if (!sound) return;
  if (isOn)
    sound->StartBgm(SoundManager::BGM_TOP);
  else
    sound->StopBgm();
}

}  // namespace vexilora
