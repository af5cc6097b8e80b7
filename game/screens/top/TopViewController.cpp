#include "game/screens/top/TopViewController.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>
#include <exception>
#include <utility>

#include "engine/core/Components.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"
#include "game/BuildInfo.h"
#include "game/foundation/AppManager.h"
#include "game/foundation/DateTimeUtils.h"
#include "game/foundation/DebugSettings.h"
#include "game/foundation/DemoManager.h"
#include "game/foundation/LocalStorage.h"
#include "game/foundation/LocalStorageUtils.h"
#include "game/profile/SoundManager.h"
#include "game/progression/ViewHelpers.h"
#include "game/profile/EditUserPopup.h"
#include "game/progression/CreditSettlement.h"
#include "game/progression/DailyHeartGiftPopupPresenter.h"
#include "game/progression/FavoriteSettingButton.h"
#include "game/progression/Header.h"
#include "game/progression/LoginBonusScreen.h"
#include "game/quiz/ImageCache.h"
#include "game/quiz/QuizModel.h"
#include "game/rankings/Board.h"
#include "game/rankings/RankingHeader.h"
#include "game/screens/top/ElectionCache.h"
#include "game/server/Election.h"
#include "game/server/Endpoints.h"
#include "game/server/InternetAccess.h"
#include "game/server/ResponseRecords.h"
#include "game/server/StoreLinks.h"
#include "game/ui/LoadingPopup.h"
#include "game/ui/NetworkPopup.h"
#include "game/ui/Popup.h"

namespace vexilora {

namespace {

engine::Node* Child(engine::Node& root, const char* path) { return root.Find(path); }

}  // namespace

std::int32_t TopViewController::VersionNumber(const std::string& version) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = version.find('.', start);
    parts.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  const auto n = static_cast<int>(parts.size());
  // A text whose number leaves the 32-bit range reads as no version at all,
  // like one that does not parse.
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  std::int64_t number = 0;
  for (int i = 0; i < n; ++i) {
    const int value = ParseServerInt(parts[static_cast<std::size_t>(i)], "version part");
    const float power = std::pow(10.0f, static_cast<float>(n - 1 - i));
    if (power > static_cast<float>(kMax)) throw ResponseError("version \"" + version + "\" is too long");
    number += static_cast<std::int64_t>(value) * static_cast<std::int64_t>(power);
    if (number > kMax || number < kMin) throw ResponseError("version \"" + version + "\" is too large");
  }
  return static_cast<std::int32_t>(number);
}

std::string TopViewController::AppVersion() { return kBuildVersion; }

bool TopViewController::IsUpdateCheckedToday(engine::LocalDateTime now) {
  if (AppManager::checkUpdateDate.empty()) return false;
  const auto checked = DateTimeUtils::TryParse(AppManager::checkUpdateDate);
  return checked && DateTimeUtils::DaysBetween(*checked, now) == 0;
}

// --- load ---

void TopViewController::OnLoad() {
  engine::Log::SetDisplayLog(DebugSettings::displayLog);
  userModel.Load();
  loginBonusModel.Load();
  dailyHeartGiftModel.Load();
  LocalStorageUtils::Save(DemoManager::UseDemoQuizList, "0");

  engine::Node& root = node();
  canvas = &root;
  header = views::BehaviourAt<Header>(root, "Header");
  if (auto* n = Child(root, "CommentText")) commentText = n->text();
  if (auto* n = Child(root, "FavoriteCard/FavoriteNameText")) favoriteNameText = n->text();
  rankingHeader = views::BehaviourAt<RankingHeader>(root, "RankingHeader");
  electionPlaceholder = Child(root, "ElectionPlaceholder");
  board = views::BehaviourAt<Board>(root, "Board");
  favoriteSettingButton = views::BehaviourAt<FavoriteSettingButton>(root, "FavoriteSettingButton");
  loadingPopup = views::BehaviourAt<LoadingPopup>(root, "LoadingPopup");
  networkPopup = views::BehaviourAt<NetworkPopup>(root, "NetworkPopup");
  levelButton = Child(root, "LevelButton");
  levelButtonObj = levelButton;
  userMemberButton = Child(root, "UserMemberButton");
  storeButton = Child(root, "StoreButton");
  rankingButton = Child(root, "RankingButtons/RankingButton");
  rankingHistoryButton = Child(root, "RankingButtons/RankingHistoryButton");
  userRankingButton = Child(root, "RankingButtons/UserRankingButton");
  userMemberRankingButton = Child(root, "RankingButtons/UserMemberRankingButton");
  overallRankingButton = Child(root, "RankingButtons/OverallRankingButton");
  loginBonusScreen = views::BehaviourAt<LoginBonusScreen>(root, "LoginBonusScreen");
}

void TopViewController::OnStart() {
  if (networkPopup) {
    networkPopup->onClosed = [this] {
      // Taken out first: an overlay opened here that has to wait again goes
      // on a fresh list.
      auto waiting = std::move(mAfterNetworkNotice);
      mAfterNetworkNotice.clear();
      for (auto& open : waiting) open();
    };
  }
  if (InternetAccess::NotActive() && networkPopup) networkPopup->Show();

  if (userModel.ExistId())
    RefreshUser();
  else
    CreateUser();

  try {
    DemoManager::LoadAppReleased();
  } catch (const std::exception& e) {
    // A stored flag that is not a number leaves the flag as it was.
    engine::Log::Warn("top: the stored release flag is unreadable: {}", e.what());
  }

  if (!IsUpdateCheckedToday(engine::Clock::Instance().LocalNow())) CheckUpdate();

  if (header) header->UpdateParams();
  ShowFavorite();
  if (storeButton) {
    auto& image = storeButton->image() ? *storeButton->image() : storeButton->AddImage();
    image.sprite = "bottom_mottoasobu";
  }
  if (loginBonusScreen) {
    const engine::LifeToken token = Token();
    loginBonusScreen->onExitComplete = [this, token] {
      if (!engine::IsExpired(token) && header) header->UpdateParams();
    };
  }

  StartLevelButtonPulse();

  SoundManager::SetPlaySe(soundModel.IsSeOn());
  SoundManager::SetPlayBgm(soundModel.IsBgmOn());
  if (auto* sound = SoundManager::Instance()) sound->StartBgm(SoundManager::BGM_TOP);

  ConnectButtons();
  ShowLastElection();
  LoadElectionResult();
  ExpireImageCache();
}

void TopViewController::OnFrame(double /*dt*/) {
  // The top screen is the only one the back key leaves the game from.
  if (engine::Input::BackKeyDown()) engine::Engine::Instance().RequestQuit();
}

void TopViewController::OnPause(bool paused) {
  if (!paused) LoadElectionResult();
}

void TopViewController::OnDestroy() {
  mLevelButtonPulse.Kill();
  mPlaceholderShimmer.Kill();
}

void TopViewController::StartLevelButtonPulse() {
  if (!levelButtonObj) return;
  mLevelButtonPulse = engine::Tweens::Scale(*levelButtonObj, levelButtonObj->scale() * LEVEL_BUTTON_PULSE_SCALE,
                                            LEVEL_BUTTON_PULSE_DURATION)
                          .SetEase(engine::Ease::Linear)
                          .SetLoops(-1, engine::LoopType::Yoyo)
                          .SetOwner(Token());
}

void TopViewController::ShowFavorite() {
  const std::string& favorite = userModel.Entity().favorite;
  if (favoriteSettingButton) favoriteSettingButton->UpdateImage(favorite);
  if (favoriteNameText) favoriteNameText->value = favorite.empty() ? NO_FAVORITE_TEXT : favorite;
}

// --- player on the server ---

void TopViewController::CreateUser() {
  // The answer is stored on the network worker as soon as it is read, not
  // after it has waited in the main-thread queue behind other answers whose
  // saves a stop could fall between: once the server has made the player,
  // keeping it comes first. An id that is not one the server issues is
  // refused by SetId, which fails the call. The id is kept whatever screen
  // is shown when it arrives; only the error popup needs this screen.
  const engine::LifeToken screen = Token();
  auto shown = [this, screen] { return !engine::IsExpired(screen) && !destroyed(); };
  // Written on the worker before the continuation is posted, read by the
  // continuation after it: the main-thread queue orders the two.
  auto answered = std::make_shared<std::int32_t>(0);
  networkUtils.Get(
      Endpoints::AddUser(),
      [this, shown, answered](const std::string&) {
        if (*answered == 1) return;
        engine::Log::Warn("add_user failed: ret = {}", *answered);
        if (shown()) ShowCreateUserError(*answered);
      },
      [this, shown](const std::string& error) {
        engine::Log::Warn("add_user failed: {}", error);
        if (shown()) ShowCreateUserError(-1);
      },
      {},
      [answered](std::string& body) {
        const auto answer = NetworUtils::ReadAnswer<UserResponseData>(body);
        if (answer.ret == 1) UserModel().SetId(answer.user_id, answer.user_secret);
        *answered = answer.ret;
      });
}

void TopViewController::ShowCreateUserError(std::int32_t code) {
  OpenYesPopup(Popup::CreateUserError + "\ncode = " + std::to_string(code), [this] { CreateUser(); });
}

void TopViewController::RefreshUser() {
  networkUtils.Request<UserInfoResponseData>(
      "get_user", Endpoints::GetUser(userModel.GetId()),
      [this](const UserInfoResponseData& answer) {
        if (answer.ret != 1) {
          engine::Log::Debug("get_user: ret = {}", answer.ret);
          return;
        }
        // Values the record cannot hold make Update throw: the call ends in
        // its failure branch and the record stays as it was.
        const int level = ParseServerInt(answer.user_level, "user_level");
        const int point = ParseServerInt(answer.user_point, "user_point");
        // Settles, with the copy, what a stop cut short on the server's side.
        CreditSettlement::ApplyServerCopy(userModel, answer.user_name, answer.favorite_member, level, point,
                                          answer.last_vote_id);
        if (header) header->UpdateParams();
        ShowFavorite();
      },
      [] {}, Token());
}

// --- the daily update check ---

void TopViewController::CheckUpdate() {
  networkUtils.Request<CheckUpdateResponseData>(
      "check_update", Endpoints::CheckUpdate(),
      [this](const CheckUpdateResponseData& answer) { OnCheckUpdate(answer); }, [] {}, Token());
}

void TopViewController::OnCheckUpdate(const CheckUpdateResponseData& answer) {
  if (answer.ret != 1) {
    engine::Log::Debug("check_update: ret = {}", answer.ret);
    return;
  }
  userModel.UpdateNoAd(answer.datetime_now);

  if (VersionNumber(AppVersion()) < VersionNumber(answer.app_version)) {
    // Not marked as passed: every visit checks again and asks again.
    OpenYesPopup(Popup::ExistNewAppMessage, [] { StoreLinks::OpenAppPage(); });
    return;
  }

  mServerQuizUpdateId = ParseServerInt(answer.quiz_update, "quiz_update");
  AppManager::checkUpdateDate = DateTimeUtils::FormatDate(engine::Clock::Instance().LocalNow());

  if (DemoManager::GetAppReleased() == 0 && ParseServerInt(answer.app_release, "app_release") == 1) {
    DemoManager::SaveAppReleased();
    UpdateElectionTexts();
    ShowFavorite();
  }

  if (loginBonusModel.CanGetBonus(answer.datetime_now) && loginBonusScreen)
    AfterNetworkNotice([this] { loginBonusScreen->ScreenStart(loginBonusModel.Entity()); });

  if (dailyHeartGiftModel.Grant(answer.datetime_now, userModel)) AnnounceDailyHeartGift();
}

void TopViewController::AnnounceDailyHeartGift() {
  AfterNetworkNotice([this] {
    engine::Scheduler::After(Token(), HEART_GIFT_POPUP_DELAY, [this] {
      if (canvas) DailyHeartGiftPopupPresenter::Show(*canvas);
    });
  });
  appLog.logType(AppLog::DidReceiveDailyHeartGift, {{"bonus", "login"}});
}

// --- the latest election ---

void TopViewController::LoadElectionResult() {
  networkUtils.Request<ElectionResponseData>(
      "get_election_result", Endpoints::ElectionResult(),
      [this](const ElectionResponseData& answer) {
        if (!Election::StoreResponse(answer)) return;
        UpdateElectionTexts();
        ElectionCache::Save(Election::number, Election::ranking);
      },
      [] {}, Token());
}

void TopViewController::UpdateElectionTexts() { ShowElection(Election::number, Election::ranking); }

void TopViewController::ShowElection(const std::string& number, const std::vector<MemberData>& ranking) {
  if (commentText && !ranking.empty()) commentText->value = "総選挙結果：" + ranking.front().name + "がセンター獲得！！";
  if (rankingHeader) rankingHeader->UpdateContents("第" + number + "回総選挙", ranking);
  if (board) board->SetText(Board::ElectionMessage(number, userModel.Entity().favorite));
  if (electionPlaceholder && electionPlaceholder->active()) {
    mPlaceholderShimmer.Kill();
    engine::Node* placeholder = electionPlaceholder;
    engine::Tweens::Opacity(*placeholder, 0.0f, PLACEHOLDER_FADE)
        .SetOwner(Token())
        .OnComplete([placeholder] { placeholder->SetActive(false); });
  }
}

void TopViewController::ShowLastElection() {
  if (const auto last = ElectionCache::Load()) {
    // Shown at once, without the placeholder's fade.
    if (electionPlaceholder) electionPlaceholder->SetActive(false);
    ShowElection(last->number, last->ranking);
    return;
  }
  if (!electionPlaceholder) return;
  electionPlaceholder->SetActive(true);
  if (engine::Node* glow = electionPlaceholder->Find("Glow")) {
    mPlaceholderShimmer = engine::Tweens::Opacity(*glow, PLACEHOLDER_SHIMMER_LOW, PLACEHOLDER_SHIMMER_DURATION)
                              .SetEase(engine::Ease::Linear)
                              .SetLoops(-1, engine::LoopType::Yoyo)
                              .SetOwner(Token());
  }
}

// --- picture cache ---

void TopViewController::ExpireImageCache() {
  LocalStorage storage;
  const engine::LocalDateTime now = engine::Clock::Instance().LocalNow();
  const std::string created = storage.Load(LocalStorage::ImageCacheCreatedDate);
  if (created.empty()) {
    ImageCache::CreateCacheDirectory();
  } else {
    // A date that no longer reads counts as an old cache: emptying it is
    // harmless, and keeping it would keep it for ever.
    const auto createdDate = DateTimeUtils::TryParse(created);
    if (createdDate && DateTimeUtils::DaysBetween(*createdDate, now) < IMAGE_CACHE_DAYS) {
      engine::Log::Debug("IMAGE CACHE WILL EXPIRE---------------------------------------- in 1 days...");
      return;
    }
    engine::Log::Debug("IMAGE CACHE EXPIRED----------------------------------------");
    ImageCache::ClearCache();
  }
  storage.Save(LocalStorage::ImageCacheCreatedDate, DateTimeUtils::FormatDate(now));
}

// --- buttons ---

void TopViewController::ConnectButtons() {
  views::Bind(levelButton, [this] { DidTapLevel(); });
  views::Bind(userMemberButton, [this] { DidTapUserMember(); });
  views::Bind(storeButton, [this] { DidTapStore(); });
  views::Bind(rankingButton, [this] { DidTapRanking(); });
  views::Bind(rankingHistoryButton, [this] { DidTapRankingHistory(); });
  views::Bind(userRankingButton, [this] { DidTapUserRanking(); });
  views::Bind(userMemberRankingButton, [this] { DidTapUserMemberRanking(); });
  views::Bind(overallRankingButton, [this] { DidTapOverallRanking(); });
}

void TopViewController::PlayClickSound() {
  if (auto* sound = SoundManager::Instance()) sound->PlayClickSound();
}

void TopViewController::OpenYesPopup(const std::string& title, std::function<void()> onClosed) {
  AfterNetworkNotice([this, title, onClosed = std::move(onClosed)]() mutable {
    if (canvas) Popup::OpenYesPopup(*canvas, title, std::move(onClosed));
  });
}

void TopViewController::AfterNetworkNotice(std::function<void()> open) {
  if (networkPopup && networkPopup->IsShown())
    mAfterNetworkNotice.push_back(std::move(open));
  else
    open();
}

void TopViewController::DidTapLevel() {
  PlayClickSound();
  if (AppManager::localQuizUpdateId >= mServerQuizUpdateId && QuizModel::IsQuizDataLoaded())
    CheckFavorite();
  else
    DownloadQuizData();
}

void TopViewController::DownloadQuizData() {
  if (loadingPopup) loadingPopup->Open(LOADING_TITLE);
  const auto closeLoading = [this] {
    if (loadingPopup) loadingPopup->Close();
  };
  networkUtils.Request<QuizCatalogueAnswer>(
      "get_quiz", Endpoints::GetQuiz(),
      [this, closeLoading](QuizCatalogueAnswer& answer) {
        closeLoading();
        if (answer.ret != 1) {
          OpenYesPopup(Popup::DataFetchError);
          return;
        }
        QuizModel::useDemoQuizList = DemoManager::GetUseDemoQuizList(answer.mode);
        // The catalogue was read and built on the network worker; here it
        // only takes the old one's place.
        QuizModel::InstallCatalogue(answer.catalogue);
        AppManager::localQuizUpdateId = mServerQuizUpdateId;
        CheckFavorite();
      },
      [this, closeLoading] {
        closeLoading();
        OpenYesPopup(Popup::DataFetchError);
      },
      Token());
}

void TopViewController::CheckFavorite() {
  if (!userModel.IsNoFavorite()) {
    engine::SceneManager::Load("Level");
    return;
  }
  OpenYesPopup(Popup::NoUserMemberMessage, [] {
    AppManager::SetPrevSceneName(TOP_POPUP);
    engine::SceneManager::Load("Member");
  });
}

void TopViewController::DidTapUserMember() {
  PlayClickSound();
  AppManager::SetPrevSceneName(engine::SceneManager::CurrentName());
  engine::SceneManager::Load("Member");
}

void TopViewController::DidTapStore() {
  appLog.logType(AppLog::Tap, {{"name", "open_our_apps"}});
  StoreLinks::OpenDeveloperPage();
}

void TopViewController::DidTapRanking() {
  appLog.logType(AppLog::TapRanking, {{"type", "members_ranking"}});
  PlayClickSound();
  AppManager::SetPrevSceneName(engine::SceneManager::CurrentName());
  Election::InitRequestData(Election::Request::Now, Election::number);
  engine::SceneManager::Load("Ranking");
}

void TopViewController::DidTapRankingHistory() {
  appLog.logType(AppLog::TapRanking, {{"type", "members_history_ranking"}});
  PlayClickSound();
  engine::SceneManager::Load("RankingHistory");
}

void TopViewController::DidTapUserRanking() {
  appLog.logType(AppLog::TapRanking, {{"type", "user_ranking"}});
  AppManager::userRankingType = 0;
  OpenUserRanking();
}

void TopViewController::DidTapUserMemberRanking() {
  appLog.logType(AppLog::TapRanking, {{"type", "user_favorite_ranking"}});
  AppManager::userRankingType = 1;
  OpenUserRanking();
}

void TopViewController::OpenUserRanking() {
  if (InternetAccess::NotActive() && networkPopup) networkPopup->Show();
  PlayClickSound();
  if (userModel.IsNoFavorite()) {
    OpenYesPopup(Popup::NoUserMemberMessage);
    return;
  }
  const auto load = [] {
    AppManager::SetPrevSceneName(engine::SceneManager::CurrentName());
    engine::SceneManager::Load("UserRanking");
  };
  if (userModel.IsNoName()) {
    AfterNetworkNotice([this, load] {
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
  appLog.logType(AppLog::TapRanking, {{"type", "overall_history_ranking"}});
  PlayClickSound();
  engine::SceneManager::Load("OverallHistory");
}

}  // namespace vexilora
