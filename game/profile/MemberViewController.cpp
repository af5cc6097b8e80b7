#include "game/profile/MemberViewController.h"

#include <utility>

#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/common/MemberColours.h"
#include "game/common/SoundManager.h"
#include "game/common/ViewHelpers.h"
#include "game/foundation/AppManager.h"
#include "game/foundation/AppSettings.h"
#include "game/profile/IconPictures.h"
#include "game/server/Endpoints.h"
#include "game/ui/ListLayout.h"
#include "game/ui/Popup.h"

namespace vexilora {

namespace {

// The fallback is used when the props are no object, the key is missing or its value is not a
// string.
std::string PropPath(const nlohmann::json& props, const char* key, const char* fallback) {
  if (props.is_object()) {
    auto it = props.find(key);
    if (it != props.end() && it->is_string()) return it->get<std::string>();
  }
  return fallback;
}

// Whole numbers and fractions are both accepted; a number written as a string gives the fallback.
float PropNumber(const nlohmann::json& props, const char* key, float fallback) {
  if (props.is_object()) {
    auto it = props.find(key);
    if (it != props.end() && it->is_number()) return it->get<float>();
  }
  return fallback;
}

void LoadScene(const std::string& name) {
  // An empty name, as when there is no previous scene, loads nothing and the player stays here.
  if (!name.empty()) engine::SceneManager::Load(name);
}

// A favourite the server has just confirmed as new, and the screen it was
// loaded again on.
struct NewFavorite {
  std::string member;
  std::string scene;
};

NewFavorite& PendingNewFavorite() {
  static NewFavorite pending;
  return pending;
}

}  // namespace

void MemberViewController::OnLoad() {
  // The controller sits on the scene's root, the canvas dialogs open on.
  canvas = &node();
  rowTemplate = PropPath(props(), "rowTemplate", "MemberRow");
  contentOfScrollView = node().Find(PropPath(props(), "content", "MemberList/Content"));
  if (auto* back = node().Find(PropPath(props(), "backButton", "TitleBar/BackButton")); back && back->button())
    back->button()->OnClick([this] { OnBackButtonClicked(); });
  // The record is loaded before the rows are built, because they compare each name with the
  // favourite.
  userModel.Load();
  SetupScrollViewContent();
}

void MemberViewController::OnStart() {
  if (auto* sound = SoundManager::Instance()) sound->StartBgm(SoundManager::BGM_TOP);
}

void MemberViewController::OnBackKey() { OnBackButtonClicked(); }

void MemberViewController::SetupScrollViewContent() {
  if (!contentOfScrollView) {
    engine::Log::Error("MemberViewController: the layout has no member list");
    return;
  }
  const float top = PropNumber(props(), "listPadding", 16.0f);
  const float gap = PropNumber(props(), "rowSpacing", 16.0f);
  std::size_t index = 0;
  for (const auto& name : AppSettings::kMemberNames) {
    engine::Node& row = ListLayout::AddRow(*contentOfScrollView, rowTemplate, index++);
    engine::Node* icon = row.Find("Button/IconImage");
    views::ShowMemberFace(icon, name);
    memberIconDict[name] = icon;
    if (auto* label = row.Find("Button/NameText"); label && label->text()) label->text()->value = name;
    // Each row in its member's colour; the current favourite's row carries
    // a mark and a frame.
    if (auto* tile = row.Find("Button")) MemberColours::Paint(*tile, name);
    const bool favourite = name == userModel.Entity().favorite;
    for (const char* mark : {"Button/FavoriteMark", "Button/Frame"})
      if (auto* n = row.Find(mark)) n->SetActive(favourite);
    if (auto* choose = row.Find("Button"); choose && choose->button()) {
      choose->button()->OnClick([this, name] {
        EditUserFavoriteViaAPI(name);
        if (auto* sound = SoundManager::Instance()) sound->PlayClickSound();
        LeaveByChooseRule();
      });
    }
    if (auto* photo = row.Find("ImageButton"); photo && photo->button())
      photo->button()->OnClick([this, name] { EditMemberImage(name); });
  }

  // The rows stack from the top of the list, as many as there are members.
  ListLayout::Stack(*contentOfScrollView, top, gap);
}

void MemberViewController::EditUserFavoriteViaAPI(const std::string& userFavorite) {
  // The answer is applied even after this screen is gone: it stores the
  // favourite and loads the destination again. Only the message needs the
  // screen, so the request itself is bound to nothing.
  const engine::LifeToken screen = Token();
  auto stillShown = [this, screen] { return !engine::IsExpired(screen) && !destroyed(); };
  // What the player had when choosing, whatever a refresh of the record
  // brings meanwhile: only a yes for another member brings a new favourite.
  const std::string favoriteBefore = userModel.Entity().favorite;
  networkUtils.Request<UserResponseData>(
      "edit_user_member", Endpoints::EditUserMember(userModel.GetId(), userFavorite),
      [this, stillShown, favoriteBefore](const UserResponseData& data) {
        if (stillShown())
          UpdateUserResponseData(data, favoriteBefore);
        else
          ApplyUserResponseData(data, favoriteBefore, nullptr);
      },
      [this, stillShown] {
        if (stillShown()) OpenFailedUserMemberPopup();
      });
}

void MemberViewController::UpdateUserResponseData(const UserResponseData& data, const std::string& favoriteBefore) {
  ApplyUserResponseData(data, favoriteBefore, [this] { OpenFailedUserMemberPopup(); });
}

void MemberViewController::ApplyUserResponseData(const UserResponseData& data, const std::string& favoriteBefore,
                                                 const std::function<void()>& onRefused) {
  if (data.ret == 1) {
    UserModel().SetFavorite(data.user_member);
    // The screen the choice led to is loaded again so that it shows the new
    // favourite, and may greet it. A player who has meanwhile gone on from
    // there (into a play, say) is not pulled back: the next screens read
    // the record.
    if (engine::SceneManager::CurrentName() == ChooseDestination()) {
      if (data.user_member != favoriteBefore) PendingNewFavorite() = {data.user_member, ChooseDestination()};
      LeaveByChooseRule();
    }
  } else if (data.ret == 110) {
    if (onRefused) onRefused();
  }
}

void MemberViewController::OpenFailedUserMemberPopup() {
  if (!canvas) return;
  Popup::OpenYesPopup(*canvas, FAILED_USER_MEMBER_MESSAGE);
}

void MemberViewController::EditMemberImage(const std::string& memberName) {
  if (auto* sound = SoundManager::Instance()) sound->PlayClickSound();
  // The photo is decoded at full size, as -1 sets no limit; PrepareIconJpeg brings it down to
  // MEMBER_ICON_SIZE.
  PickImage(-1, memberName);
}

void MemberViewController::PickImage(int maxSize, const std::string& memberName) {
  // The token ties the result to this screen, so the callback may use `this`: when the screen is
  // gone, the picked photo is dropped.
  AppUtils::PickPhoto(
      maxSize,
      [this, memberName](const engine::Picture& photo) {
        // The face is redrawn after the file has been replaced, and the old one stays if preparing
        // or writing fails.
        if (AppUtils::StoreMemberIcon(memberName, AppUtils::PrepareIconJpeg(photo, AppUtils::MEMBER_ICON_SIZE)))
          UpdateMemberIcon(memberName);
      },
      Token());
}

void MemberViewController::UpdateMemberIcon(const std::string& memberName) {
  auto it = memberIconDict.find(memberName);
  // A name without a row is ignored.
  if (it != memberIconDict.end()) views::ShowMemberFace(it->second, memberName);
}

void MemberViewController::OnBackButtonClicked() {
  if (auto* sound = SoundManager::Instance()) sound->PlaySeOff();
  LeaveByBackRule();
}

std::string MemberViewController::TakeNewFavorite(const std::string& sceneName) {
  NewFavorite taken = std::exchange(PendingNewFavorite(), {});
  return taken.scene == sceneName ? taken.member : std::string();
}

void MemberViewController::Reset() { PendingNewFavorite() = {}; }

std::string MemberViewController::ChooseDestination() {
  const std::string& prev = AppManager::GetPrevSceneName();
  // After "TopPopup" a choice goes on to "Level"; from any other scene it returns there, so
  // "Level" gives "Level".
  return prev == "TopPopup" ? std::string("Level") : prev;
}

std::string MemberViewController::LeaveByChooseRule() {
  const std::string to = ChooseDestination();
  LoadScene(to);
  return to;
}

std::string MemberViewController::LeaveByBackRule() {
  const std::string& prev = AppManager::GetPrevSceneName();
  // Back from "TopPopup" goes to "Top", where a choice would go to "Level". Other scenes are
  // returned to by name.
  const std::string to = prev == "TopPopup" ? std::string("Top") : prev;
  LoadScene(to);
  return to;
}

}  // namespace vexilora
