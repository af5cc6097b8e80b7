#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/media/AudioSource.h"
#include "game/play/PlayEntity.h"
#include "game/play/PlayModel.h"
#include "game/progression/ChallengeModel.h"
#include "game/progression/CreditSettlement.h"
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
struct UserInfoResponseData;

// The "Score" screen after every finished play: the play's figures, the
// favourite member's place in the running election, and the vote. Arriving
// from the quiz, it sends the play's points as votes for the favourite;
// only once the server has also counted them for this player are the
// points, experience and coins credited and the challenge advanced, a
// finished step's reward with them, in one commit, before the bonus popup
// shows it. A full experience gauge offers the paid level-up: its reward is
// drawn and saved with the request, and the server's yes pays the level and
// the reward in one commit before the popup shows it. The vote and the
// level-up are saved as pending before they are sent, so that a stop before
// the answer is settled at the next start (CreditSettlement). Back opens
// "Top", retry "Start" (the same level) and ranking "Ranking".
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
  // without a favourite. With a player, the vote is saved as pending first
  // (an earlier one still pending is settled from the server's copy of the
  // player before), and the server's count credits it in one commit.
  void SendVote();
  // Shows what a counted vote credited: the challenge bonus, or the
  // level-up offer when one is due.
  void DidUpdateServerDB(const CreditSettlement::Credited& credit);
  // Reloads the running election and then the favourite panel.
  void LoadRankingNow();
  // Opens the level-up offer when the experience fills the level (below
  // the top level).
  void OpenLevelupIfNeeded();

  void DidTapBack();
  void DidTapRetry();
  void DidTapRanking();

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
  void SendPlayVote();
  void RequestLevelup();
  void SendLevelup();
  static void SettleFromServerCopy(const UserInfoResponseData& answer);
  // The level-up reward shown; none when the level did not rise.
  void DidLevelup(std::optional<int> bonusId);
  void UpdateHeader();
  bool OverlayShown() const;

  engine::Node* mPointItemNode = nullptr;
  engine::Node* mCoinItemNode = nullptr;
  engine::Node* mExpItemNode = nullptr;
  bool mVoteSent = false;
};

}  // namespace vexilora
