#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/media/AudioSource.h"
#include "game/play/PlayEntity.h"
#include "game/play/PlayModel.h"
#include "game/progression/ChallengeModel.h"
#include "game/progression/UserModel.h"
#include "game/progression/WeekChallengeModel.h"
#include "game/server/NetworUtils.h"
#include "game/ui/AppLog.h"

namespace engine {
class Image;
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class BonusScreen;
class Header;
class LevelupScreen;
class NetworkPopup;

// The "Score" screen after every finished play: the play's figures, the
// favourite member's place in the running election, and the vote. Arriving
// from the quiz, it sends the play's points as votes for the favourite;
// only once the server has also counted them for this player are the
// points, experience and coins credited and the challenge advanced. A
// finished challenge step pays out through the bonus popup, and a full
// experience gauge offers the paid level-up, which the server confirms
// before the level rises and a level-up reward is drawn. Back opens "Top",
// retry "Start" (the same level) and ranking "Ranking".
//
// Layout parts (props may name other paths): "Header", "ResultCard/..." with
// "PointText", "PointItemText", "CoinText", "CoinItemText", "ExpText",
// "ExpItemText", "CorrectText", "CorrectRateText", "WrongText", "PassText",
// "ExcellentText", "MaxComboText"; "FavoritePanel/IconImage",
// "FavoritePanel/NameText", "FavoritePanel/PointText",
// "FavoritePanel/RankingText"; "Buttons/BackButton", "Buttons/RetryButton",
// "Buttons/RankingButton"; "NetworkPopup", "BonusScreen", "LevelupScreen".
// Clip: prop "gameClearSE".
class ScoreViewController : public engine::Behaviour {
 public:
  static constexpr const char* SERVER_ACCESS_ERROR =
      "サーバーへのアクセスに失敗しました。\nインターネットに接続してください。";
  static constexpr const char* NO_VALUE = "-";

  void OnLoad() override;
  void OnStart() override;
  void OnBackKey() override;

  // The play's figures from the play session.
  void UpdateResultUIs();
  // The favourite's points and rank from the stored election.
  void SetFavoriteUIs();
  // Sends the play's points as votes for the favourite member; nothing
  // without a favourite.
  void SendVote();
  // Credits the confirmed play, then opens the challenge bonus or the
  // level-up offer when one is due.
  void DidUpdateServerDB();
  // Reloads the running election and then the favourite panel.
  void LoadRankingNow();
  // Opens the level-up offer when the experience fills the level (below
  // the top level).
  void OpenLevelupIfNeeded();

  void DidTapBack();
  void DidTapRetry();
  void DidTapRanking();

  // The play's reward and counters credited to the shared records (user,
  // challenge of the play's kind); true when the play finished the current
  // challenge step. Works on fresh model objects, so it also serves a
  // confirmation that arrives after the screen was left.
  static bool CreditPlay(const PlayModel::Bonus& bonus, const PlayEntity& play, bool isWeek);
  // Pays the finished step's reward and moves to the next step.
  static void PayChallengeStep(bool isWeek);

  engine::Node* canvas = nullptr;
  Header* header = nullptr;
  engine::Text* pointText = nullptr;
  engine::Text* coinText = nullptr;
  engine::Text* expText = nullptr;
  engine::Text* pointItemText = nullptr;
  engine::Text* coinItemText = nullptr;
  engine::Text* expItemText = nullptr;
  engine::Text* excellentText = nullptr;
  engine::Text* maxComboText = nullptr;
  engine::Text* correctText = nullptr;
  engine::Text* correctRateText = nullptr;
  engine::Text* wrongText = nullptr;
  engine::Text* passText = nullptr;
  engine::Image* favoriteIconImage = nullptr;
  engine::Text* favoriteNameText = nullptr;
  engine::Text* favoritePointText = nullptr;
  engine::Text* favoriteRankingText = nullptr;
  engine::Node* backButton = nullptr;
  engine::Node* retryButton = nullptr;
  engine::Node* rankingButton = nullptr;
  NetworkPopup* networkPopup = nullptr;
  engine::AudioClip gameClearSE;
  BonusScreen* bonusScreen = nullptr;
  LevelupScreen* levelupScreen = nullptr;

  NetworUtils networkUtils;
  PlayModel playModel;
  ChallengeModel challengeModel;
  WeekChallengeModel weekChallengeModel;
  UserModel userModel;
  AppLog appLog;

 private:
  void SetupPopups();
  void OpenServerErrorPopup();
  void OpenExchangeCoin();
  void RequestLevelup();
  void DidLevelup();
  void UpdateHeader();
  bool OverlayShown() const;

  engine::Node* mPointItemNode = nullptr;
  engine::Node* mCoinItemNode = nullptr;
  engine::Node* mExpItemNode = nullptr;
  bool mVoteSent = false;
};

}  // namespace vexilora
