#pragma once

#include <map>
#include <string>

#include "engine/core/Behaviour.h"
#include "game/progression/UserModel.h"
#include "game/server/NetworUtils.h"
#include "game/server/ResponseRecords.h"

namespace engine {
class Node;
}

namespace vexilora {

// The "Member" screen: the player picks the favourite member (推しメン) from
// the group's members and may replace any member's icon with a photo.
//
// A tapped row sends the choice to the server and leaves at once, by the
// previous screen name: after the top screen's no-favourite popup
// ("TopPopup") to level select, otherwise back to that screen. The server's
// yes stores its member as the favourite and loads that screen again while
// the player is still on it; its refusal or a failed request shows a
// message while this screen is still shown. The favourite never changes
// without the server's yes. A yes that makes another member the favourite
// is kept for the screen loaded again to show it, which greets the new
// favourite once (TakeNewFavorite).
//
// Layout parts (props may name other paths): "MemberList/Content" (the
// scrolled rows), "TitleBar/BackButton"; rows come from the template
// "MemberRow" (props "rowTemplate"), each with "Button" (choosing the
// member; its "IconImage" and "NameText") and "ImageButton" (a new photo).
class MemberViewController : public engine::Behaviour {
 public:
  static constexpr const char* FAILED_USER_MEMBER_MESSAGE =
      "推しメンを設定できませんでした。\nインターネットに接続してください。";

  void OnLoad() override;
  void OnStart() override;
  void OnBackKey() override;

  // One row per member of AppSettings::kMemberNames, in order.
  void SetupScrollViewContent();
  // Sends the choice; the answer arrives later, even after the screen is
  // left.
  void EditUserFavoriteViaAPI(const std::string& userFavorite);
  // `favoriteBefore`: the favourite when the member was chosen.
  void UpdateUserResponseData(const UserResponseData& data, const std::string& favoriteBefore);
  void OpenFailedUserMemberPopup();
  void EditMemberImage(const std::string& memberName);
  // Picks a photo and stores it, prepared, as the member's icon.
  void PickImage(int maxSize, const std::string& memberName);
  void UpdateMemberIcon(const std::string& memberName);
  void OnBackButtonClicked();

  // The destination after a choice (or the server's yes): "TopPopup" →
  // "Level", another name → that screen, none (empty) → stay.
  static std::string ChooseDestination();
  // Loads ChooseDestination(); returns it.
  static std::string LeaveByChooseRule();
  // The destination of the back button: "TopPopup" → "Top", another name →
  // that screen, none → stay.
  static std::string LeaveByBackRule();
  // Applies an answer of the edit-favourite request; `onRefused` runs on a
  // refusal (ret 110). Works with no screen left.
  static void ApplyUserResponseData(const UserResponseData& data, const std::string& favoriteBefore,
                                    const std::function<void()>& onRefused);
  // The member a yes has just made the new favourite, when it was kept for
  // `sceneName` (the screen loaded again to show it); "" otherwise. Taking
  // forgets it, whichever screen asks, so it is greeted on that one arrival
  // only.
  static std::string TakeNewFavorite(const std::string& sceneName);
  // Forgets a new favourite no screen has taken.
  static void Reset();

  std::string rowTemplate = "MemberRow";
  engine::Node* canvas = nullptr;
  engine::Node* contentOfScrollView = nullptr;
  std::map<std::string, engine::Node*> memberIconDict;
  NetworUtils networkUtils;
  UserModel userModel;
};

}  // namespace vexilora
