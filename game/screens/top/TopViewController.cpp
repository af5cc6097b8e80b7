/*
 * Runs the top screen: it loads the player's record, starts the parts that talk to the server, and
 * turns taps into scene changes. OnLoad finds the layout's nodes, and OnStart relies on them.
 * Server answers come back through callbacks that redraw the header, the favourite or the election
 * texts. Taps that need more than a scene change pass through checks first: the play button needs
 * a current quiz catalogue and a favourite, the player ranking a favourite and a nickname. Dialogs
 * go through TopOverlays, so they wait behind a visible no-network notice.
 */
#include "game/screens/top/TopViewController.h"

#include <exception>

#include "engine/core/Components.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/common/MemberColours.h"
#include "game/common/ViewHelpers.h"
#include "game/foundation/AppManager.h"
#include "game/foundation/DebugSettings.h"
#include "game/foundation/DemoManager.h"
#include "game/foundation/LocalStorageUtils.h"
#include "game/profile/EditUserPopup.h"
#include "game/profile/MemberViewController.h"
#include "game/progression/FavoriteSettingButton.h"
#include "game/progression/Header.h"
#include "game/quiz/QuizModel.h"
#include "game/screens/top/ImageCacheExpiry.h"
#include "game/server/Election.h"
#include "game/server/Endpoints.h"
#include "game/server/ResponseRecords.h"
#include "game/server/StoreLinks.h"
#include "game/ui/LoadingPopup.h"
#include "game/ui/Popup.h"

namespace vexilora {

namespace {

// The crowns' gold, which every other sparkle of a new favourite takes.
constexpr engine::Color kGold{0xFF, 0xC5, 0x3D, 0xFF};

}  // namespace

// --- load ---

void TopViewController::OnLoad() {
  engine::Log::SetDisplayLog(DebugSettings::displayLog);
  mUserModel.Load();
  mBonuses.Load();
  LocalStorageUtils::Save(DemoManager::UseDemoQuizList, "0");

  // The nodes are looked up here so that OnStart, and the answers it sets off, find the pointers
  // filled in. Any of them may stay null, which is why each use tests its pointer.
  engine::Node& root = node();
  mHeader = views::BehaviourAt<Header>(root, "Header");
  mFavoriteNameText = views::TextAt(root, "FavoriteCard/FavoriteNameText");
  mFavoriteSettingButton = views::BehaviourAt<FavoriteSettingButton>(root, "FavoriteSettingButton");
  mFavoriteCard = root.Find("FavoriteCard");
  mFavoriteSparkles = root.Find("FavoriteSparkles");
  mLoadingPopup = views::BehaviourAt<LoadingPopup>(root, "LoadingPopup");
  mLevelButton = root.Find("LevelButton");
  mStoreButton = root.Find("StoreButton");
  mOverlays.Find(root);
  mBonuses.Find(root);
  mElection.Find(root);
}

void TopViewController::OnStart() {
  // The close action is hooked up before the notice can appear, and the notice appears before any
  // request starts. A dialog from PlayerStart or the update check then finds the notice up and
  // queues behind it.
  mOverlays.ConnectNotice();
  mOverlays.ShowNoticeWhenOffline();

  mPlayerStart.Start();

  try {
    DemoManager::LoadAppReleased();
  } catch (const std::exception& e) {
    // A stored flag that is not a number leaves the flag as it was.
    engine::Log::Warn("top: the stored release flag is unreadable: {}", e.what());
  }

  mUpdateCheck.CheckIfDue();

  if (mHeader) mHeader->UpdateParams();
  // Taken before ShowFavorite, which compares this name with the record to decide whether to
  // greet.
  mNewFavorite = MemberViewController::TakeNewFavorite(SCENE_NAME);
  ShowFavorite();
  if (mStoreButton) {
    // Uses the button's existing image, or adds one when the layout gave it none.
    auto& image = mStoreButton->image() ? *mStoreButton->image() : mStoreButton->AddImage();
    image.sprite = "bottom_mottoasobu";
  }
  mBonuses.OnLoginBonusClosed([this] {
    if (mHeader) mHeader->UpdateParams();
  });

  StartLevelButtonPulse();

  mMusic.Start();

  ConnectButtons();
  // The cached result or the placeholder goes up before the request, so there is something to see
  // while the answer is on its way.
  mElection.ShowLastElection();
  mElection.LoadElectionResult();
  ImageCacheExpiry::Run();
}

void TopViewController::OnFrame(double /*dt*/) {
  // The top screen is the only one the back key leaves the game from.
  if (engine::Input::BackKeyDown()) engine::Engine::Instance().RequestQuit();
}

void TopViewController::OnPause(bool paused) {
  // Coming back from a pause asks again, since the result may have changed while the app was away.
  if (!paused) mElection.LoadElectionResult();
}

void TopViewController::OnDestroy() {
  // Both this pulse and the placeholder's shimmer loop without end, so they are stopped here.
  mLevelButtonPulse.Kill();
  mElection.Stop();
}

void TopViewController::StartLevelButtonPulse() {
  if (!mLevelButton) return;
  // The target is relative to the layout's own scale: a button at 1.0 swells to 1.05 in one second
  // and shrinks back in the next.
  mLevelButtonPulse = engine::Tweens::Scale(*mLevelButton, mLevelButton->scale() * LEVEL_BUTTON_PULSE_SCALE,
                                            LEVEL_BUTTON_PULSE_DURATION)
                          .SetEase(engine::Ease::Linear)
                          .SetLoops(-1, engine::LoopType::Yoyo)
                          .SetOwner(Token());
}

void TopViewController::ShowFavorite() {
  const std::string& favorite = mUserModel.Entity().favorite;
  if (mFavoriteSettingButton) mFavoriteSettingButton->UpdateImage(favorite);
  if (mFavoriteNameText) mFavoriteNameText->value = favorite.empty() ? NO_FAVORITE_TEXT : favorite;
  // On an ordinary visit mNewFavorite is "", which would equal an unset favourite, hence the test
  // for empty. The name is cleared before the greeting, so later calls from ShowUser or the update
  // check only redraw.
  if (!favorite.empty() && favorite == mNewFavorite) {
    mNewFavorite.clear();
    GreetFavorite(favorite);
  }
}

void TopViewController::GreetFavorite(const std::string& member) {
  // A member without a known colour is greeted in white.
  const engine::Color colour = MemberColours::Of(member).value_or(engine::Color::White());
  // Two Yoyo loops of half the duration go out and back, so a pop of 0.35 seconds grows for 0.175
  // and shrinks for 0.175. The node ends at the scale it started with.
  const auto pop = [this](engine::Node& n, float by) {
    engine::Tweens::Scale(n, n.scale() * by, FAVORITE_POP_DURATION / 2)
        .SetEase(engine::Ease::QuarticOut)
        .SetLoops(2, engine::LoopType::Yoyo)
        .SetOwner(Token());
  };
  if (mFavoriteSettingButton) pop(mFavoriteSettingButton->node(), FAVORITE_POP_SCALE);
  if (mFavoriteCard) {
    pop(*mFavoriteCard, FAVORITE_CARD_POP_SCALE);
    if (engine::Node* flash = mFavoriteCard->Find("Flash"); flash && flash->panel()) {
      flash->panel()->fill = colour;
      // Made transparent before it is switched on, so the flash rises from nothing. It climbs to
      // 0.35 opacity in 0.25 seconds, falls back in the same time and is then switched off.
      flash->SetOpacity(0.0f);
      flash->SetActive(true);
      engine::Tweens::Opacity(*flash, FAVORITE_FLASH_OPACITY, FAVORITE_FLASH_DURATION / 2)
          .SetEase(engine::Ease::QuarticOut)
          .SetLoops(2, engine::LoopType::Yoyo)
          .SetOwner(Token())
          .OnComplete([flash] { flash->SetActive(false); });
    }
  }
  if (!mFavoriteSparkles) return;
  // Each sparkle starts near the face's middle, flies out to its place in
  // the layout, growing, and fades on the way; in turn the member's colour
  // and gold.
  bool memberColour = true;
  for (const auto& child : mFavoriteSparkles->children()) {
    engine::Node& sparkle = *child;
    // The layout position is read before it is overwritten, as it is where the flight ends. A
    // sparkle placed at (100, 50) starts at (40, 20) and moves out to (100, 50).
    const engine::Vec2 to = sparkle.position();
    sparkle.SetPosition({to.x * 0.4f, to.y * 0.4f});
    sparkle.SetScale(0.4f);
    sparkle.SetOpacity(1.0f);
    sparkle.SetActive(true);
    // The flag flips for every child, with or without an image: the first takes the member's
    // colour, the second gold, the third the member's colour again.
    if (sparkle.image()) sparkle.image()->tint = memberColour ? colour : kGold;
    memberColour = !memberColour;
    engine::Tweens::Move(sparkle, to, FAVORITE_SPARKLE_DURATION).SetEase(engine::Ease::QuarticOut).SetOwner(Token());
    // Growth fills the first 0.3 seconds of the 0.6 second flight.
    engine::Tweens::Scale(sparkle, 1.0f, FAVORITE_SPARKLE_DURATION / 2)
        .SetEase(engine::Ease::BackOut)
        .SetOwner(Token());
    // The fade waits 0.3 seconds and lasts 0.3, so it ends together with the flight, and the
    // sparkle is switched off when it can no longer be seen.
    engine::Tweens::Opacity(sparkle, 0.0f, FAVORITE_SPARKLE_DURATION / 2)
        .SetDelay(FAVORITE_SPARKLE_DURATION / 2)
        .SetOwner(Token())
        .OnComplete([&sparkle] { sparkle.SetActive(false); });
  }
}

void TopViewController::ShowUser() {
  if (mHeader) mHeader->UpdateParams();
  ShowFavorite();
}

// --- buttons ---

void TopViewController::ConnectButtons() {
  engine::Node& root = node();
  views::Bind(mLevelButton, [this] { DidTapLevel(); });
  views::Bind(root.Find("UserMemberButton"), [this] { DidTapUserMember(); });
  views::Bind(mStoreButton, [this] { DidTapStore(); });
  views::Bind(root.Find("RankingButtons/RankingButton"), [this] { DidTapRanking(); });
  views::Bind(root.Find("RankingButtons/RankingHistoryButton"), [this] { DidTapRankingHistory(); });
  views::Bind(root.Find("RankingButtons/UserRankingButton"), [this] { DidTapUserRanking(); });
  views::Bind(root.Find("RankingButtons/UserMemberRankingButton"), [this] { DidTapUserMemberRanking(); });
  views::Bind(root.Find("RankingButtons/OverallRankingButton"), [this] { DidTapOverallRanking(); });
}

void TopViewController::DidTapLevel() {
  views::PlayClick();
  // Both tests must pass. With a local id of 7 and a server id of 7 the catalogue is current, but
  // it is still fetched if it is not loaded; a local id of 6 fetches it in any case.
  if (AppManager::localQuizUpdateId >= mUpdateCheck.ServerQuizUpdateId() && QuizModel::IsQuizDataLoaded())
    CheckFavorite();
  else
    DownloadQuizData();
}

void TopViewController::DownloadQuizData() {
  if (mLoadingPopup) mLoadingPopup->Open(LOADING_TITLE);
  // Copied into both callbacks below, because it is a local that is gone by the time an answer
  // arrives. Success and failure alike close the loading popup before anything else opens.
  const auto closeLoading = [this] {
    if (mLoadingPopup) mLoadingPopup->Close();
  };
  mNetworkUtils.Request<QuizCatalogueAnswer>(
      "get_quiz", Endpoints::GetQuiz(),
      [this, closeLoading](QuizCatalogueAnswer& answer) {
        closeLoading();
        // A refusal by the server ends in the same dialog as a failed request, and the installed
        // catalogue stays in place.
        if (answer.ret != 1) {
          mOverlays.OpenYesPopup(Popup::DataFetchError);
          return;
        }
        QuizModel::useDemoQuizList = DemoManager::GetUseDemoQuizList(answer.mode);
        // The catalogue was read and built on the network worker; here it
        // only takes the old one's place.
        QuizModel::InstallCatalogue(answer.catalogue);
        // Raised only after the new catalogue is in. A failed download leaves the old id, so the
        // next tap on the play button tries again.
        AppManager::localQuizUpdateId = mUpdateCheck.ServerQuizUpdateId();
        // Carries on with the tap that started the download, so the player need not press play a
        // second time.
        CheckFavorite();
      },
      [this, closeLoading] {
        closeLoading();
        mOverlays.OpenYesPopup(Popup::DataFetchError);
      },
      Token());
}

void TopViewController::CheckFavorite() {
  // With a favourite set, play leads straight to level select. Without one, the player is sent to
  // choose a member once the dialog is closed.
  if (!mUserModel.IsNoFavorite()) {
    engine::SceneManager::Load("Level");
    return;
  }
  mOverlays.OpenYesPopup(Popup::NoUserMemberMessage, [] {
    // Stores the marker instead of the scene name that DidTapUserMember stores, so the two ways
    // into "Member" can be told apart.
    AppManager::SetPrevSceneName(TOP_POPUP);
    engine::SceneManager::Load("Member");
  });
}

void TopViewController::DidTapUserMember() {
  views::PlayClick();
  AppManager::SetPrevSceneName(engine::SceneManager::CurrentName());
  engine::SceneManager::Load("Member");
}

void TopViewController::DidTapStore() {
  mAppLog.logType(AppLog::Tap, {{"name", "open_our_apps"}});
  StoreLinks::OpenDeveloperPage();
}

void TopViewController::DidTapRanking() {
  mAppLog.logType(AppLog::TapRanking, {{"type", "members_ranking"}});
  views::PlayClick();
  AppManager::SetPrevSceneName(engine::SceneManager::CurrentName());
  // The request is prepared before the scene loads, for the current election and the number
  // Election holds now.
  Election::InitRequestData(Election::Request::Now, Election::number);
  engine::SceneManager::Load("Ranking");
}

void TopViewController::DidTapRankingHistory() {
  mAppLog.logType(AppLog::TapRanking, {{"type", "members_history_ranking"}});
  views::PlayClick();
  engine::SceneManager::Load("RankingHistory");
}

void TopViewController::DidTapUserRanking() {
  mAppLog.logType(AppLog::TapRanking, {{"type", "user_ranking"}});
  // Set before OpenUserRanking, which may load the ranking scene straight away. This button uses
  // 0, and the one for favourites uses 1.
  AppManager::userRankingType = 0;
  OpenUserRanking();
}

void TopViewController::DidTapUserMemberRanking() {
  mAppLog.logType(AppLog::TapRanking, {{"type", "user_favorite_ranking"}});
  AppManager::userRankingType = 1;
  OpenUserRanking();
}

void TopViewController::OpenUserRanking() {
  // Shown first, so that the dialogs below wait until the player has closed it. The notice does
  // not block the ranking itself: a player with a favourite and a nickname goes on at once.
  mOverlays.ShowNoticeWhenOffline();
  views::PlayClick();
  // The favourite is checked before the nickname, so a player lacking both sees only the message
  // about the favourite and has to tap again.
  if (mUserModel.IsNoFavorite()) {
    mOverlays.OpenYesPopup(Popup::NoUserMemberMessage);
    return;
  }
  // Captures nothing, so it can be handed to the nickname dialog and run later. The scene name is
  // read when it runs, not when it is made.
  const auto load = [] {
    AppManager::SetPrevSceneName(engine::SceneManager::CurrentName());
    engine::SceneManager::Load("UserRanking");
  };
  if (mUserModel.IsNoName()) {
    mOverlays.AfterNetworkNotice([this, load] {
      // This may run long after the tap, once the notice has closed, so the canvas is fetched and
      // tested here.
      engine::Node* canvas = mOverlays.canvas();
      if (!canvas) return;
      engine::Node& dialog = Popup::Create(EditUserPopup::TEMPLATE, *canvas);
      if (auto* popup = dialog.Get<EditUserPopup>())
        popup->Open(*canvas, NICKNAME_FOR_RANKING_TITLE, "", nullptr, load, nullptr);
    });
    return;
  }
  load();
}

void TopViewController::DidTapOverallRanking() {
  mAppLog.logType(AppLog::TapRanking, {{"type", "overall_history_ranking"}});
  views::PlayClick();
  engine::SceneManager::Load("OverallHistory");
}

}  // namespace vexilora
