#include "game/progression/ScoreViewController.h"

#include <optional>
#include <string>

#include "engine/core/Components.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "game/common/SoundManager.h"
#include "game/common/ViewHelpers.h"
#include "game/foundation/AppManager.h"
#include "game/play/ItemTypes.h"
#include "game/progression/BonusScreen.h"
#include "game/progression/CreditSettlement.h"
#include "game/progression/ExchangeCoinScreen.h"
#include "game/progression/Header.h"
#include "game/progression/LevelupScreen.h"
#include "game/progression/PendingCreditModel.h"
#include "game/progression/UserLevel.h"
#include "game/server/Election.h"
#include "game/server/Endpoints.h"
#include "game/server/InternetAccess.h"
#include "game/ui/DialogParts.h"
#include "game/ui/NetworkPopup.h"
#include "game/ui/Popup.h"

namespace vexilora {

namespace {

// Accepts a null node, so optional layout parts can be passed unchecked.
void Show(engine::Node* node, bool shown) {
  if (node) node->SetActive(shown);
}

std::string Count(std::int32_t n) { return std::to_string(n); }

}  // namespace

// --- load ---

void ScoreViewController::OnLoad() {
  engine::Node& root = node();
  canvas = &root;  // the controller sits on the scene's canvas
  const auto& p = props();
  header = views::BehaviourAt<Header>(root, views::Prop(p, "header", "Header"));

  const std::string card = views::Prop(p, "resultCard", "ResultCard") + "/";
  pointText = views::TextAt(root, card + "PointText");
  // The item rows keep the node beside its text because UpdateResultUIs shows or hides the whole
  // node. Without the node the text pointer stays null as well.
  mPointItemNode = root.Find(card + "PointItemText");
  pointItemText = mPointItemNode ? mPointItemNode->text() : nullptr;
  coinText = views::TextAt(root, card + "CoinText");
  mCoinItemNode = root.Find(card + "CoinItemText");
  coinItemText = mCoinItemNode ? mCoinItemNode->text() : nullptr;
  expText = views::TextAt(root, card + "ExpText");
  mExpItemNode = root.Find(card + "ExpItemText");
  expItemText = mExpItemNode ? mExpItemNode->text() : nullptr;
  correctText = views::TextAt(root, card + "CorrectText");
  correctRateText = views::TextAt(root, card + "CorrectRateText");
  wrongText = views::TextAt(root, card + "WrongText");
  passText = views::TextAt(root, card + "PassText");
  excellentText = views::TextAt(root, card + "ExcellentText");
  maxComboText = views::TextAt(root, card + "MaxComboText");

  const std::string favorite = views::Prop(p, "favoritePanel", "FavoritePanel") + "/";
  // An icon node without an image gets one here, so OnStart has somewhere to put the member's
  // picture.
  if (auto* icon = root.Find(favorite + "IconImage"))
    favoriteIconImage = icon->image() ? icon->image() : &icon->AddImage();
  favoriteNameText = views::TextAt(root, favorite + "NameText");
  favoritePointText = views::TextAt(root, favorite + "PointText");
  favoriteRankingText = views::TextAt(root, favorite + "RankingText");

  const std::string buttons = views::Prop(p, "buttons", "Buttons") + "/";
  backButton = root.Find(buttons + "BackButton");
  retryButton = root.Find(buttons + "RetryButton");
  rankingButton = root.Find(buttons + "RankingButton");

  networkPopup = views::BehaviourAt<NetworkPopup>(root, views::Prop(p, "networkPopup", "NetworkPopup"));
  bonusScreen = views::BehaviourAt<BonusScreen>(root, views::Prop(p, "bonusScreen", "BonusScreen"));
  levelupScreen = views::BehaviourAt<LevelupScreen>(root, views::Prop(p, "levelupScreen", "LevelupScreen"));
  gameClearSE = DialogParts::ClipProp(*this, "gameClearSE", "sounds/gameclear");

  // Only the challenge model of the play's kind is loaded, and DidUpdateServerDB later reads the
  // step id from that same one.
  userModel.Load();
  if (playModel.IsWeekChallenge())
    weekChallengeModel.Load();
  else
    challengeModel.Load();

  SetupPopups();
  views::Bind(backButton, [this] { DidTapBack(); });
  views::Bind(retryButton, [this] { DidTapRetry(); });
  views::Bind(rankingButton, [this] { DidTapRanking(); });
}

void ScoreViewController::SetupPopups() {
  if (bonusScreen) {
    // Both rewards are in the wallet before their popup shows.
    bonusScreen->onTapDone = [this](BonusScreen::BonusType) {
      UpdateHeader();
      bonusScreen->ScreenExit();
    };
    bonusScreen->onDidExit = [this](BonusScreen::BonusType type) {
      // The level-up offer waits for the challenge reward; nothing follows
      // the level-up reward.
      if (type == BonusScreen::BonusType::Challenge) OpenLevelupIfNeeded();
    };
  }
  if (levelupScreen) {
    levelupScreen->onDidExit = [this](bool isTapYes) {
      if (isTapYes) RequestLevelup();
    };
    levelupScreen->onFailedTapYes = [this] {
      Popup::OpenNoCoinPopup(*canvas, [this] { OpenExchangeCoin(); });
    };
    levelupScreen->onDidTapCoin = [this] { OpenExchangeCoin(); };
  }
}

// --- start ---

void ScoreViewController::OnStart() {
  if (auto* sound = SoundManager::Instance()) sound->StartBgm(SoundManager::BGM_CLEAR);
  if (InternetAccess::NotActive() && networkPopup) networkPopup->Show();

  const std::string& favorite = userModel.Entity().favorite;
  views::SetText(favoriteNameText, favorite);
  if (favoriteIconImage && !favorite.empty()) {
    if (auto picture = AppManager::GetMemberIconImage(favorite)) favoriteIconImage->texture = picture;
  }

  UpdateResultUIs();

  // DidTapRanking records "Score" as the previous scene, so coming back from there does not vote
  // again. The mVoteSent flag could not prevent that, since a new screen object starts with it
  // false.
  if (AppManager::IsPrevSceneName("Quiz")) {
    DialogParts::PlaySe(gameClearSE);
    SendVote();
  } else if (!Election::ranking.empty()) {
    SetFavoriteUIs();
  } else {
    // With no stored ranking the favourite panel keeps its layout texts until the answer arrives.
    LoadRankingNow();
  }
}

// Ignored while a reward or level-up popup is open: a bonus is paid only on its tap, so leaving
// earlier would skip it.
void ScoreViewController::OnBackKey() {
  if (!OverlayShown()) DidTapBack();
}

bool ScoreViewController::OverlayShown() const {
  return (bonusScreen && bonusScreen->IsShown()) || (levelupScreen && levelupScreen->IsShown());
}

void ScoreViewController::UpdateHeader() {
  if (header) header->UpdateParams();
}

// --- figures ---

void ScoreViewController::UpdateResultUIs() {
  const PlayModel::Bonus& bonus = playModel.GetBonus();
  const PlayEntity& play = playModel.Entity();
  views::SetText(pointText, Count(bonus.pointNum) + " pt");
  views::SetText(coinText, Count(bonus.coinNum));
  views::SetText(expText, Count(bonus.expNum));
  views::SetText(excellentText, Count(play.excellentCount));
  views::SetText(maxComboText, Count(play.maxComboCount));
  views::SetText(correctText, Count(play.correctCount));
  views::SetText(wrongText, Count(play.wrongCount));
  views::SetText(passText, Count(play.passCount));
  views::SetText(correctRateText, Count(playModel.GetCorrectRate()) + " %");

  // The text is written even for a rate of 0, but the row is then hidden. A rate of 20 reads
  // "(20%up)" and is shown.
  const int rate = playModel.GetPointUpRate();
  views::SetText(pointItemText, "(" + Count(rate) + "%up)");
  Show(mPointItemNode, rate > 0);
  Show(mCoinItemNode, playModel.IsItemSelected(ItemTypes::PlusCoin));
  Show(mExpItemNode, playModel.IsItemSelected(ItemTypes::PlusExp));
}

// Looks the favourite up by name and stops at the first match: points "120" and rank "3" give "120
// pt" and "現在3位". Without a favourite the texts are left as they are.
void ScoreViewController::SetFavoriteUIs() {
  const std::string& favorite = userModel.Entity().favorite;
  if (favorite.empty()) return;
  for (const MemberData& member : Election::ranking) {
    if (member.name != favorite) continue;
    views::SetText(favoritePointText, member.point + " pt");
    views::SetText(favoriteRankingText, "現在" + member.ranking + "位");
    return;
  }
  // A favourite who is not in the ranking shows a dash for both values.
  views::SetText(favoritePointText, NO_VALUE);
  views::SetText(favoriteRankingText, NO_VALUE);
}

// --- the vote ---

void ScoreViewController::SendVote() {
  if (mVoteSent) return;
  const std::string favorite = userModel.Entity().favorite;
  if (favorite.empty()) return;
  mVoteSent = true;
  const engine::LifeToken self = Token();
  if (!userModel.ExistId()) {
    // Counted for the member alone: nothing comes to the player.
    networkUtils.Request<UpdatePointsResponseData>(
        "add_point", Endpoints::AddPoint(favorite, playModel.GetBonus().pointNum, std::nullopt),
        [this, self](const UpdatePointsResponseData& answer) {
          if (engine::IsExpired(self)) return;
          if (answer.ret != 1) {
            OpenServerErrorPopup();
            return;
          }
          LoadRankingNow();
        },
        [this, self] {
          if (!engine::IsExpired(self)) OpenServerErrorPopup();
        });
    return;
  }
  if (PendingCreditModel().Entity().vote) {
    // An earlier play's vote is still unsettled, and the server keeps only
    // the last vote id it counted: its copy of the player settles the
    // earlier one first.
    networkUtils.Request<UserInfoResponseData>(
        "get_user", Endpoints::GetUser(userModel.GetId()),
        [this, self](const UserInfoResponseData& answer) {
          SettleFromServerCopy(answer);
          if (engine::IsExpired(self)) return;
          if (PendingCreditModel().Entity().vote) {
            OpenServerErrorPopup();
            return;
          }
          UpdateHeader();
          SendPlayVote();
        },
        [this, self] {
          if (!engine::IsExpired(self)) OpenServerErrorPopup();
        });
    return;
  }
  SendPlayVote();
}

void ScoreViewController::SendPlayVote() {
  const PlayModel::Bonus& bonus = playModel.GetBonus();
  const PlayEntity& play = playModel.Entity();
  PendingVote vote;
  vote.voteId = PendingCreditModel::NewVoteId();
  vote.member = userModel.Entity().favorite;
  vote.isWeek = playModel.IsWeekChallenge();
  vote.pointNum = bonus.pointNum;
  vote.expNum = bonus.expNum;
  vote.coinNum = bonus.coinNum;
  vote.correctCount = play.correctCount;
  vote.wrongCount = play.wrongCount;
  vote.passCount = play.passCount;
  vote.excellentCount = play.excellentCount;
  vote.sumComboCount = play.sumComboCount;
  vote.maxComboCount = play.maxComboCount;
  // Saved before the request goes: whatever the server counts is credited,
  // on its answer or from its copy of the player at the next start.
  PendingCreditModel().SetVote(vote);
  PendingCreditModel::voteInFlight = true;

  // Not bound to the screen: once the server has counted the points for
  // this player they belong in the record, even when the player has left
  // the screen meanwhile (the popups are then skipped, their rewards paid).
  const engine::LifeToken self = Token();
  networkUtils.Request<UpdatePointsResponseData>(
      "add_point", Endpoints::AddPoint(vote.member, vote.pointNum, userModel.GetId(), vote.voteId),
      [this, self, vote](const UpdatePointsResponseData& answer) {
        PendingCreditModel::voteInFlight = false;
        const bool onScreen = !engine::IsExpired(self);
        if (answer.ret != 1) {
          // Refused whole: nothing was counted.
          PendingCreditModel().ClearVote();
          if (onScreen) OpenServerErrorPopup();
          return;
        }
        if (answer.ret_user == 1) {
          const CreditSettlement::Credited credit = CreditSettlement::CreditVote(vote, true);
          if (onScreen && credit.credited) DidUpdateServerDB(credit);
        } else {
          PendingCreditModel().ClearVote();
        }
        if (onScreen) LoadRankingNow();
      },
      [this, self] {
        // The server may have counted it: its copy of the player tells at
        // the next start.
        PendingCreditModel::voteInFlight = false;
        if (!engine::IsExpired(self)) OpenServerErrorPopup();
      });
}

void ScoreViewController::DidUpdateServerDB(const CreditSettlement::Credited& credit) {
  UpdateHeader();
  if (credit.stepFinished && bonusScreen) {
    // The step's reward is in the wallet already: the popup shows it.
    bonusScreen->ScreenStart(BonusScreen::BonusType::Challenge, playModel.IsWeekChallenge(), credit.stepId);
    return;  // the level-up offer follows when the popup has closed
  }
  OpenLevelupIfNeeded();
}

void ScoreViewController::OpenServerErrorPopup() { Popup::OpenYesPopup(*canvas, SERVER_ACCESS_ERROR); }

// --- election ---

void ScoreViewController::LoadRankingNow() {
  // The stored election is cleared first, so an old ranking cannot pass for the new one. A failed
  // reload is silent: it has no failure handler, and the panel keeps its current texts.
  Election::ResetResponseData();
  networkUtils.Request<ElectionResponseData>(
      "get_election_now", Endpoints::ElectionNow(),
      [this](const ElectionResponseData& answer) {
        if (Election::StoreResponse(answer)) SetFavoriteUIs();
      },
      nullptr, Token());
}

// --- level-up ---

void ScoreViewController::OpenLevelupIfNeeded() {
  if (!levelupScreen) return;
  // At the top level nothing is offered, even with a full gauge.
  if (userModel.Entity().levelId >= UserLevel::MAX_USER_LEVEL || !userModel.IsLevelup()) return;
  levelupScreen->ScreenStart(userModel.Entity().levelId, userModel.GetLevelInfo().needCoinNum);
}

void ScoreViewController::RequestLevelup() {
  if (!userModel.ExistId()) return;
  const std::optional<PendingLevelup> earlier = PendingCreditModel().Entity().levelup;
  if (!earlier || PendingCreditModel::levelupInFlight) {
    SendLevelup();
    return;
  }
  // An earlier request got no answer and the server may have raised the
  // level all the same: its copy of the player settles that one before
  // another is sent, so that one offer never raises two levels.
  const engine::LifeToken self = Token();
  networkUtils.Request<UserInfoResponseData>(
      "get_user", Endpoints::GetUser(userModel.GetId()),
      [this, self, earlier](const UserInfoResponseData& answer) {
        SettleFromServerCopy(answer);
        if (engine::IsExpired(self)) return;
        if (PendingCreditModel().Entity().levelup) {
          OpenServerErrorPopup();
          return;
        }
        if (userModel.Entity().levelId > earlier->fromLevel) {
          // The earlier request was made: that level-up is this one.
          DidLevelup(earlier->bonusId);
          return;
        }
        SendLevelup();
      },
      [this, self] {
        if (!engine::IsExpired(self)) OpenServerErrorPopup();
      });
}

// The server's copy of the player settles what an unanswered request left
// pending (a vote, a level-up).
void ScoreViewController::SettleFromServerCopy(const UserInfoResponseData& answer) {
  if (answer.ret != 1) return;
  UserModel user;
  CreditSettlement::ApplyServerCopy(user, answer.user_name, answer.favorite_member,
                                    ParseServerInt(answer.user_level, "user_level"),
                                    ParseServerInt(answer.user_point, "user_point"), answer.last_vote_id);
}

void ScoreViewController::SendLevelup() {
  // The reward is drawn and saved with the request: the server's yes pays
  // the level and this reward together, on its answer or at the next start.
  PendingCreditModel().SetLevelup(
      PendingLevelup{userModel.Entity().levelId, engine::Random::Shared().Range(0, 3)});
  PendingCreditModel::levelupInFlight = true;
  // Like the vote, the server's yes is kept when the screen was left
  // meanwhile: the level is paid and raised and its reward paid.
  const engine::LifeToken self = Token();
  networkUtils.Request<ResponseData>(
      "add_level", Endpoints::AddLevel(userModel.GetId()),
      [this, self](const ResponseData& answer) {
        PendingCreditModel::levelupInFlight = false;
        const bool onScreen = !engine::IsExpired(self);
        if (answer.ret != 1 || answer.data != "1") {
          // Refused, or not made: the level stays and nothing is paid.
          PendingCreditModel().ClearLevelup();
          if (answer.ret != 1 && onScreen) OpenServerErrorPopup();
          return;
        }
        const std::optional<int> bonusId = CreditSettlement::PayLevelup();
        if (onScreen) DidLevelup(bonusId);
      },
      [this, self] {
        // The server may have made it: its copy of the player tells at the
        // next start.
        PendingCreditModel::levelupInFlight = false;
        if (!engine::IsExpired(self)) OpenServerErrorPopup();
      });
}

void ScoreViewController::DidLevelup(std::optional<int> bonusId) {
  UpdateHeader();
  // The reward is in the wallet already: the popup shows it.
  if (bonusId && bonusScreen) bonusScreen->ScreenStart(BonusScreen::BonusType::Levelup, true, *bonusId);
}

void ScoreViewController::OpenExchangeCoin() {
  ExchangeCoinScreen::Open(*canvas, [this] { UpdateHeader(); });
}

// --- buttons ---

void ScoreViewController::DidTapBack() {
  // Resetting the session here does not disturb a vote still under way, which carries its own
  // copies.
  if (auto* sound = SoundManager::Instance()) sound->PlaySeOff();
  playModel.Reset();
  engine::SceneManager::Load("Top");
}

void ScoreViewController::DidTapRetry() {
  playModel.Reset();
  appLog.logType(AppLog::Tap, {{"name", "retry"}});
  views::PlayClick();
  engine::SceneManager::Load("Start");
}

// Unlike Back and Retry this keeps the play session, so the figures can be shown again on return.
// The request for the running election is set up before the scene that uses it is loaded.
void ScoreViewController::DidTapRanking() {
  views::PlayClick();
  AppManager::SetPrevSceneName("Score");
  Election::InitRequestData(Election::Request::Now, Election::number);
  engine::SceneManager::Load("Ranking");
}

}  // namespace vexilora
