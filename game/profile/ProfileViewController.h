#pragma once

#include "engine/core/Behaviour.h"
#include "game/common/SoundModel.h"
#include "game/progression/UserModel.h"

namespace engine {
class Node;
class Text;
class Toggle;
}  // namespace engine

namespace vexilora {

class FavoriteSettingButton;

// The "Profile" screen: the player's points and plays, the favourite
// member's icon with the button that leads to the member screen, and the
// two sound switches, which take effect at once and are stored.
//
// Layout parts (props may name other paths): "TitleBar/BackButton",
// "FavoriteCard/MemberButton", "FavoriteCard/Favorite" (a
// FavoriteSettingButton), "TotalsCard/PointRow/Value",
// "TotalsCard/PlayRow/Value", "SoundCard/SeRow/Toggle",
// "SoundCard/BgmRow/Toggle".
class ProfileViewController : public engine::Behaviour {
 public:
  void OnLoad() override;
  void OnStart() override;
  void OnBackKey() override;

  void OnBackButtonClicked();
  void OnUserMemberButtonClicked();
  void OnSeToggleValueChanged(bool isOn);
  void OnBgmToggleValueChanged(bool isOn);

  // "1234 pt" and "56 回".
  static std::string PointText(std::int32_t pointNum);
  static std::string PlayText(std::int32_t playCount);

  engine::Node* backButton = nullptr;
  engine::Node* userMemberButton = nullptr;
  engine::Toggle* seToggleButton = nullptr;
  engine::Toggle* bgmToggleButton = nullptr;
  engine::Text* pointNumText = nullptr;
  engine::Text* playNumText = nullptr;
  FavoriteSettingButton* favoriteSettingButton = nullptr;
  SoundModel soundModel;
  UserModel userModel;
};

}  // namespace vexilora
