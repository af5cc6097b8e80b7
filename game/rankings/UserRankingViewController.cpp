#include "game/rankings/UserRankingViewController.h"

#include <map>

#include "engine/core/Components.h"
#include "engine/core/Layout.h"
#include "engine/core/LineBreaker.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/common/ViewHelpers.h"
#include "game/foundation/AppManager.h"
#include "game/profile/UserSettingsPopup.h"
#include "game/rankings/RankViews.h"
#include "game/rankings/RemotePicture.h"
#include "game/server/Endpoints.h"
#include "game/ui/ListLayout.h"
#include "game/ui/LoadingPopup.h"
#include "game/ui/NetworkPopup.h"
#include "game/ui/Popup.h"

namespace vexilora {

namespace {

constexpr const char* OWN_CELL = "HeaderCell";
constexpr const char* OWN_LINE = "HeaderCell/UserPanel";
constexpr const char* LIST = "RankingList";
// Space above the own line inside the list.
constexpr float LIST_PADDING = 8.0f;
// The title's font size, and the smallest it may shrink to for a long title.
constexpr float TITLE_SIZE = 44.0f;
constexpr float TITLE_MIN_SIZE = 30.0f;
// Nicknames are up to 40 letters and ranks may run to many digits: a long
// one is drawn smaller, down to this share of the label's font size.
constexpr float LONG_TEXT_MIN_SHARE = 0.6f;

engine::Toggle* ToggleAt(engine::Node& root, const char* path) {
  engine::Node* n = root.Find(path);
  return n ? n->toggle() : nullptr;
}

// Shrinks the label's text, from `size`, until it fits.
void FitLongText(engine::Text* text, float size) {
  if (text) text->FitFontSize(size, size * LONG_TEXT_MIN_SHARE);
}

}  // namespace

// Pictures one rebuild reads from files, read once for all its rows.
class UserRankingViewController::RowPictures {
 public:
  const engine::TextureHandle& Own() {
    if (!mOwnRead) {
      mOwn = AppManager::GetUserIconImage();
      mOwnRead = true;
    }
    return mOwn;
  }
  const engine::TextureHandle& Member(const std::string& name) {
    auto it = mMembers.find(name);
    if (it == mMembers.end()) it = mMembers.emplace(name, AppManager::GetMemberIconImage(name)).first;
    return it->second;
  }

 private:
  engine::TextureHandle mOwn;
  bool mOwnRead = false;
  std::map<std::string, engine::TextureHandle> mMembers;
};

// --- texts ---

std::string UserRankingViewController::DisplayName(const UserRankingData& entry) {
  return entry.name.empty() ? "ファン" + entry.id + "番さん" : entry.name;
}

std::string UserRankingViewController::RowPointText(const UserRankingData& entry, RankingType type) {
  switch (type) {
    case RankingType::Month:
      return entry.point_m + " pt";
    case RankingType::Week:
      return entry.point_w + " pt";
    case RankingType::Total:
      break;
  }
  return entry.point + " pt";
}

std::string UserRankingViewController::UserPointText(const std::string& userPoint) { return userPoint + "pt"; }

std::string UserRankingViewController::UserRankingText(const std::string& userRanking, const std::string& userNum) {
  return "全国" + userRanking + "位 / " + userNum + "人中";
}

// --- lifecycle ---

void UserRankingViewController::OnLoad() {
  engine::Node& root = node();
  // The controller sits on the scene's root, the canvas dialogs open on.
  canvas = &root;
  userModel.Load();
  FindNoticeAndBack(root);
  views::Bind(root.Find("TitleBar/SettingsButton"), [this] { OnUserSettingsButton(); });
  const bool fans = AppManager::userRankingType == 1;
  if (auto* title = views::TextAt(root, "TitleBar/TitleText")) {
    title->value = fans ? TITLE_FANS : TITLE_ALL_PLAYERS;
    title->FitFontSize(TITLE_SIZE, TITLE_MIN_SIZE);
  }

  weekToggle = ToggleAt(root, "PeriodTabs/WeekToggle");
  monthToggle = ToggleAt(root, "PeriodTabs/MonthToggle");
  totalToggle = ToggleAt(root, "PeriodTabs/TotalToggle");
  // A tap on another tab turns the selected one off and the tapped one on;
  // only the one turning on stands for the change, so that a change is one
  // sound and one load.
  for (engine::Toggle* toggle : {weekToggle, monthToggle, totalToggle}) {
    if (!toggle) continue;
    toggle->onValueChanged.Connect([this](bool on) {
      if (on) OnToggleValueChanged();
    });
  }

  if (engine::Node* list = root.Find(LIST); list && list->scrollList()) {
    mList = list->scrollList();
    contentOfScrollView = mList->content();
    mList->onScrolled.Connect([this](float) { PinOwnLine(); });
  }
  if (contentOfScrollView) ListLayout::SetDragThreshold(*contentOfScrollView);
  if (!contentOfScrollView) engine::Log::Error("UserRankingViewController: the layout has no ranking list");

  mOwnLine = contentOfScrollView ? contentOfScrollView->Find(OWN_CELL) : nullptr;
  engine::Node* own = contentOfScrollView ? contentOfScrollView->Find(OWN_LINE) : nullptr;
  if (own) {
    if (auto* background = own->image()) background->sprite = fans ? "main_bg_oshimen" : "main_bg";
    userNameText = views::TextAt(*own, "NameText");
    if (userNameText) mUserNameSize = userNameText->fontSize;
    userIconImage = own->Find("IconImage");
    memberIconImage = own->Find("MemberPanel/IconImage");
    mUserPointText = views::TextAt(*own, "PointText");
    mUserRankingText = views::TextAt(*own, "RankingText");
  }
  SetupUserPanel();

  if (auto* n = root.Find("LoadingPopup")) loadingPopup = n->Get<LoadingPopup>();
  // A retry with the connection back loads the list again (a load rebuilds
  // the whole list).
  if (networkPopup) networkPopup->onRetry = [this] { LoadRanking(); };
  LayoutContent();
}

void UserRankingViewController::OnScreenStart() { LoadRanking(); }

void UserRankingViewController::SetupUserPanel() {
  if (userNameText) {
    userNameText->value = userModel.Entity().name;
    engine::LineBreaker::KeepWhole(userNameText->value);
    FitLongText(userNameText, mUserNameSize);
  }
  views::ShowTexture(userIconImage, AppManager::GetUserIconImage());
  if (!userModel.IsNoFavorite()) views::ShowMemberFace(memberIconImage, userModel.Entity().favorite);
}

// --- loading ---

void UserRankingViewController::LoadRanking() {
  const std::string member = AppManager::userRankingType == 1 ? userModel.Entity().favorite : "";
  if (loadingPopup) loadingPopup->Open(LOADING_TITLE);
  const std::uint64_t load = ++mLoadSequence;
  ++mLoadsInFlight;
  networkUtils.Request<UserRankingResponseData>(
      "get_user_ranking",
      Endpoints::UserRanking(userModel.GetId(), member, static_cast<int>(mRankingType)),
      [this, load](const UserRankingResponseData& data) {
        // An answer overtaken by a newer load would show another period.
        if (load == mLoadSequence) ApplyAnswer(data);
        EndLoad();
      },
      // A failure (also one while applying) ends the load as well; the
      // list keeps what it showed.
      [this] { EndLoad(); }, Token());
}

void UserRankingViewController::ApplyAnswer(const UserRankingResponseData& data) {
  if (data.ret != 1) return;
  mRanking = data.ranking;
  SetupScrollViewContent(data.user_point, data.user_ranking, data.user_num);
}

void UserRankingViewController::EndLoad() {
  if (mLoadsInFlight > 0) --mLoadsInFlight;
  if (mLoadsInFlight == 0 && loadingPopup) loadingPopup->Close();
}

// --- the list ---

void UserRankingViewController::SetupScrollViewContent(const std::string& userPoint,
                                                       const std::string& userRanking,
                                                       const std::string& userNum) {
  if (!contentOfScrollView) return;
  for (const auto& child : contentOfScrollView->children())
    if (child->name() == ROW_NAME) child->Destroy();
  views::SetText(mUserPointText, UserPointText(userPoint));
  views::SetText(mUserRankingText, UserRankingText(userRanking, userNum));

  const std::string userId = userModel.GetId();
  RowPictures pictures;
  try {
    for (const UserRankingData& entry : mRanking) AddRow(entry, entry.id == userId, pictures);
  } catch (...) {
    // The rows added so far stay, placed and scrollable.
    LayoutContent();
    throw;
  }
  LayoutContent();
}

void UserRankingViewController::AddRow(const UserRankingData& entry, bool own, RowPictures& pictures) {
  // The rank is read before the row exists: a rank that is not a number
  // stops the rebuild without a half-filled row.
  ParseServerInt(entry.ranking, "ranking");
  engine::Node& row = engine::Templates::Instantiate(own ? OWN_ROW_TEMPLATE : ROW_TEMPLATE, *contentOfScrollView);
  row.SetName(ROW_NAME);
  engine::Node* panel = row.Find("UserPanel");
  if (!panel) return;
  if (engine::Text* name = views::TextAt(*panel, "NameText")) {
    name->value = DisplayName(entry);
    engine::LineBreaker::KeepWhole(name->value);
    FitLongText(name, name->fontSize);
  }
  views::SetText(views::TextAt(*panel, "PointText"), RowPointText(entry, mRankingType));
  RankViews::Show(*panel, entry.ranking, {5, "s"});
  if (engine::Text* rank = views::TextAt(*panel, "RankingText")) FitLongText(rank, rank->fontSize);
  if (engine::Node* icon = panel->Find("IconImage")) {
    if (own)
      views::ShowTexture(icon, pictures.Own());
    else if (!entry.image.empty())
      RemotePicture::Show(*icon, entry.image, Endpoints::UserIcon(entry.image));
  }
  if (!entry.member.empty()) views::ShowTexture(panel->Find("MemberPanel/IconImage"), pictures.Member(entry.member));
}

void UserRankingViewController::LayoutContent() {
  if (!contentOfScrollView) return;
  // The own line is stacked first, then drawn last, over the rows that
  // scroll under it. The rows carry their own margins, so they stack with
  // no gap.
  if (mOwnLine) mOwnLine->SetSiblingIndex(0);
  ListLayout::Stack(*contentOfScrollView, LIST_PADDING, 0.0f);
  if (!mOwnLine) return;
  mOwnLineRestY = mOwnLine->position().y;
  mOwnLine->SetAsLastSibling();
  PinOwnLine();
}

void UserRankingViewController::PinOwnLine() {
  // The content moves up by the offset; the own line moves down as far.
  if (mOwnLine && mList) mOwnLine->SetPositionY(mOwnLineRestY - mList->offset());
}

// --- buttons ---

void UserRankingViewController::OnToggleValueChanged() {
  views::PlayClick();
  ChoosePeriodAndLoad();
}

void UserRankingViewController::ChoosePeriodAndLoad() {
  if (weekToggle && weekToggle->isOn())
    mRankingType = RankingType::Week;
  else if (monthToggle && monthToggle->isOn())
    mRankingType = RankingType::Month;
  else if (totalToggle && totalToggle->isOn())
    mRankingType = RankingType::Total;
  else
    return;
  LoadRanking();
}

void UserRankingViewController::OnUserSettingsButton() {
  views::PlayClick();
  if (userModel.IsNoFavorite() || !canvas) return;
  engine::Node& dialog = Popup::Create(UserSettingsPopup::TEMPLATE, *canvas);
  auto* popup = dialog.Get<UserSettingsPopup>();
  if (!popup) return;
  popup->Open(*canvas, nullptr, [this] {
    SetupUserPanel();
    ChoosePeriodAndLoad();
  });
}

void UserRankingViewController::OnBackButtonClicked() {
  views::BackToPreviousScene();
}

}  // namespace vexilora
