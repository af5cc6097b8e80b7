// The results screen: the vote and what the server's answer credits, the
// challenge step and level-up popups with their rewards, the paid level-up
// confirmed or refused by the server, no favourite, arriving from another
// screen than the quiz, leaving before the answer, and the three ways out.
#include "tests/screens/score/ScoreScreenTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/net/Reachability.h"
#include "game/foundation/AppManager.h"
#include "game/play/ItemTypes.h"
#include "game/progression/BonusScreen.h"
#include "game/progression/PendingCreditModel.h"
#include "game/progression/ScoreViewController.h"
#include "game/server/Election.h"
#include "game/foundation/AnalyticsClient.h"

namespace {

using vexilora::BonusScreen;
using vexilora::ItemTypes;
using vexilora::PlayModel;
using vexilora::ScoreViewController;
using vextest::ScoreScreenTest;

// Adds up all seven item counters, so a test can check how many items a reward gave without caring
// which kind it was.
int ItemStock(const vexilora::UserEntity& u) {
  return u.plusPointNum + u.plusCoinNum + u.plusExpNum + u.plusTimeNum + u.plusPassNum + u.plusLifeNum +
         u.minusAnswerNum;
}

// Gives null when the popup is not on the canvas or its node has no BonusScreen component. The
// caller reads a field straight from the result, so it first asserts that the popup is shown.
BonusScreen* Bonus() {
  auto* n = engine::SceneManager::Canvas().Find("BonusScreen");
  return n ? n->Get<BonusScreen>() : nullptr;
}

TEST_F(ScoreScreenTest, ConfirmedVoteCreditsThePlayPaysTheChallengeStepThenTheLevelup) {
  UseRenderer();
  vexilora::UserModel().SetId("42");
  auto& user = User();
  user.favorite = kFavorite;
  user.levelId = 5;  // needs 105 experience and no coins
  user.expNum = 90;
  user.coinNum = 1000;
  user.pointNum = 500;
  user.heartNum = 3;
  Daily().steps = {1, 6, 8};  // first goal: 7 or more right in one play
  SetPlay(120, 40, 300, 10, 0, 0);
  PlayModel::pointUpRate = 5;

  Open();

  const auto votes = server.RequestsFor("/add_point.py");
  ASSERT_EQ(votes.size(), 1u);
  EXPECT_EQ(votes[0].Param("app_id"), "vexilora");
  EXPECT_EQ(votes[0].Param("name"), kFavorite);
  EXPECT_EQ(votes[0].Param("point"), "120");
  EXPECT_EQ(votes[0].Param("user_id"), "42");
  EXPECT_EQ(votes[0].Param("user_point"), "120");
  EXPECT_TRUE(Played("sounds/gameclear"));

  // Credited: points and coins in full, experience up to the level's need,
  // and with them the finished step's reward, before its popup shows it.
  EXPECT_EQ(user.pointNum, 620);
  EXPECT_EQ(user.coinNum, 1800);
  EXPECT_EQ(user.expNum, 105);
  EXPECT_EQ(user.heartNum, 4);
  EXPECT_EQ(ItemStock(user), 1);
  EXPECT_EQ(TextOf("Header/Coin/CoinText"), "1800");

  EXPECT_EQ(TextOf("ResultCard/PointText"), "120 pt");
  EXPECT_EQ(TextOf("ResultCard/CoinText"), "300");
  EXPECT_EQ(TextOf("ResultCard/ExpText"), "40");
  EXPECT_EQ(TextOf("ResultCard/CorrectRateText"), "100 %");
  EXPECT_EQ(TextOf("ResultCard/PointItemText"), "(5%up)");
  EXPECT_TRUE(IsActive("ResultCard/PointItemText"));
  EXPECT_FALSE(IsActive("ResultCard/CoinItemText"));

  // The running election was loaded after the vote.
  EXPECT_EQ(Requests("/get_election_now.py"), 1u);
  EXPECT_EQ(TextOf("FavoritePanel/NameText"), kFavorite);
  EXPECT_EQ(TextOf("FavoritePanel/PointText"), "18230 pt");
  EXPECT_EQ(TextOf("FavoritePanel/RankingText"), "現在2位");

  // The challenge reward comes first; the level-up offer waits for it.
  ASSERT_TRUE(Shown("BonusScreen"));
  EXPECT_FALSE(Shown("LevelupScreen"));
  EXPECT_EQ(SpriteOf("BonusScreen/Popup/BonusImage"), "images/stageclear/challenge_bonus1");
  EXPECT_EQ(SpriteOf("BonusScreen/Popup/TitleImage"), "images/stageclear/challenge");
  EXPECT_EQ(Daily().stepId, 1);
  EXPECT_TRUE(Played("sounds/bonus"));
  Advance(0.5);
  Screenshot("bonus_challenge");
  ExpectPicture("bonus_challenge",
                {vextest::On(Find("BonusScreen/Popup/DoneButton"), "the pink take button", "#FF6FA5", 30, 0.1f, 0.75f)},
                vextest::LabelsUnder(*Find("BonusScreen/Popup")));

  ASSERT_TRUE(Tap("BonusScreen/Popup/DoneButton"));
  EXPECT_EQ(user.heartNum, 4);
  EXPECT_EQ(user.coinNum, 1800);
  EXPECT_EQ(ItemStock(user), 1);
  EXPECT_EQ(Daily().stepId, 1);
  EXPECT_EQ(TextOf("Header/Coin/CoinText"), "1800");
  Advance(0.5);
  EXPECT_FALSE(Shown("BonusScreen"));

  ASSERT_TRUE(Shown("LevelupScreen"));
  EXPECT_TRUE(IsActive("LevelupScreen/Popup/NotNeedCoin"));
  EXPECT_FALSE(IsActive("LevelupScreen/Popup/NeedCoin"));
  EXPECT_EQ(SpriteOf("LevelupScreen/Popup/BaseImage"), "images/popup/levelopen_base_lv1-5");
  EXPECT_EQ(TextOf("LevelupScreen/Popup/NotNeedCoin/LevelIdText"), "Lv 5");
  EXPECT_EQ(TextOf("LevelupScreen/Popup/NotNeedCoin/NextLevelIdText"), "Lv 6");
  Advance(0.5);
  Screenshot("levelup_offer_free");
  ExpectPicture("levelup_offer_free",
                {vextest::On(Find("LevelupScreen/Popup/YesButton"), "the yes button", "#FF6FA5", 30, 0.1f, 0.75f),
                 vextest::On(Find("LevelupScreen/Popup/NoButton"), "the no button", "#B79CFF", 30, 0.1f, 0.75f)},
                vextest::LabelsUnder(*Find("LevelupScreen/Popup")));

  ASSERT_TRUE(Tap("LevelupScreen/Popup/YesButton"));
  Advance(0.5);
  Settle();
  const auto levelups = server.RequestsFor("/add_level.py");
  ASSERT_EQ(levelups.size(), 1u);
  EXPECT_EQ(levelups[0].Param("app_id"), "vexilora");
  EXPECT_EQ(levelups[0].Param("user_id"), "42");
  EXPECT_EQ(user.levelId, 6);
  EXPECT_EQ(user.expNum, 0);

  // The reward drawn with the request is paid with the level, before its
  // popup shows it.
  ASSERT_TRUE(Shown("BonusScreen"));
  const int bonusId = Bonus()->bonusId;
  ASSERT_GE(bonusId, 0);
  ASSERT_LE(bonusId, 2);
  EXPECT_EQ(user.gemNum, 1);
  EXPECT_EQ(user.coinNum, bonusId == 2 ? 6800 : 1800);
  EXPECT_FALSE(vexilora::PendingCreditModel().Entity().levelup);
  EXPECT_EQ(SpriteOf("BonusScreen/Popup/BonusImage"), "images/stageclear/levelup_bonus" + std::to_string(bonusId + 1));
  EXPECT_EQ(SpriteOf("BonusScreen/Popup/TitleImage"), "images/stageclear/levelup");
  EXPECT_EQ(SpriteOf("BonusScreen/Popup/BaseImage"), "images/stageclear/levelup_base");
  Advance(0.5);
  Screenshot("bonus_levelup");
  ExpectPicture("bonus_levelup",
                {vextest::On(Find("BonusScreen/Popup/DoneButton"), "the pink take button", "#FF6FA5", 30, 0.1f, 0.75f)},
                vextest::LabelsUnder(*Find("BonusScreen/Popup")));

  ASSERT_TRUE(Tap("BonusScreen/Popup/DoneButton"));
  EXPECT_EQ(user.gemNum, 1);
  EXPECT_EQ(user.heartNum, bonusId == 0 ? 15 : 5);  // topped up to 5 first
  EXPECT_EQ(user.coinNum, bonusId == 2 ? 6800 : 1800);
  EXPECT_EQ(ItemStock(user), bonusId == 1 ? 2 : 1);
  EXPECT_EQ(TextOf("Header/LevelBadge/LevelText"), "Lv 6");
  Advance(0.5);
  EXPECT_FALSE(Shown("BonusScreen"));
  EXPECT_FALSE(Shown("LevelupScreen"));
}

TEST_F(ScoreScreenTest, VoteNotCountedForThePlayerCreditsNothingButReloadsTheElection) {
  UseRenderer();
  auto& user = User();
  user.favorite = kFavorite;  // no user id stored
  user.levelId = 3;
  user.coinNum = 1000;
  user.pointNum = 500;
  user.expNum = 80;  // of 81: the play would fill the level
  Daily().steps = {1, 6, 8};
  SetPlay(120, 40, 300, 8, 1, 1);
  PlayModel().SetItemSelected(ItemTypes::PlusCoin, true);
  PlayModel().SetItemSelected(ItemTypes::PlusExp, true);
  SetAnswer(voteAnswer, {200, R"({"ret":1,"ret_user":0})"});

  Open();

  const auto votes = server.RequestsFor("/add_point.py");
  ASSERT_EQ(votes.size(), 1u);
  EXPECT_EQ(votes[0].Param("point"), "120");
  EXPECT_FALSE(votes[0].HasParam("user_id"));
  EXPECT_FALSE(votes[0].HasParam("user_point"));

  EXPECT_EQ(user.pointNum, 500);
  EXPECT_EQ(user.coinNum, 1000);
  EXPECT_EQ(user.expNum, 80);
  EXPECT_EQ(Daily().sumPlayCount, 0);
  EXPECT_FALSE(Shown("BonusScreen"));
  EXPECT_FALSE(Shown("LevelupScreen"));
  EXPECT_FALSE(Shown("YesPopup"));

  EXPECT_EQ(Requests("/get_election_now.py"), 1u);
  EXPECT_EQ(vexilora::Election::number, "12");
  EXPECT_EQ(TextOf("FavoritePanel/PointText"), "18230 pt");
  EXPECT_EQ(TextOf("FavoritePanel/RankingText"), "現在2位");

  EXPECT_EQ(TextOf("ResultCard/CorrectText"), "8");
  EXPECT_EQ(TextOf("ResultCard/WrongText"), "1");
  EXPECT_EQ(TextOf("ResultCard/PassText"), "1");
  EXPECT_EQ(TextOf("ResultCard/CorrectRateText"), "80 %");
  EXPECT_FALSE(IsActive("ResultCard/PointItemText"));
  EXPECT_TRUE(IsActive("ResultCard/CoinItemText"));
  EXPECT_TRUE(IsActive("ResultCard/ExpItemText"));
  Screenshot("results");
  // Every figure of the card written, the item badges pink, the favourite
  // in her ring, the three buttons in their colours.
  auto labels = vextest::LabelsUnder(*Find("ResultCard"));
  for (auto* label : vextest::LabelsUnder(*Find("FavoritePanel"))) labels.push_back(label);
  ExpectPicture("results",
                {vextest::On(Find("ResultCard/CoinItemText"), "the coin item's badge", "#FF6FA5", 30, 0.06f, 0.5f),
                 vextest::On(Find("FavoritePanel/IconRing"), "the favourite's ring", "#FF8FB1", 30, 0.5f, 0.02f),
                 vextest::On(Find("Buttons/BackButton"), "the top button", "#B79CFF", 30, 0.1f, 0.75f),
                 vextest::On(Find("Buttons/RetryButton"), "the again button", "#FF6FA5", 30, 0.1f, 0.75f),
                 vextest::On(Find("Buttons/RankingButton"), "the ranking button", "#7CC8FF", 30, 0.1f, 0.75f)},
                labels);
}

// A vote that fails or is refused: the failure message, nothing credited,
// no election reloaded.
class ScoreVoteFailureTest : public ScoreScreenTest, public ::testing::WithParamInterface<std::pair<int, const char*>> {};

TEST_P(ScoreVoteFailureTest, ShowsTheServerErrorAndCreditsNothing) {
  vexilora::UserModel().SetId("42");
  auto& user = User();
  user.favorite = kFavorite;
  user.coinNum = 1000;
  user.pointNum = 500;
  Daily().steps = {1, 6, 8};
  SetPlay(120, 40, 300, 10, 0, 0);
  SetAnswer(voteAnswer, {GetParam().first, GetParam().second});

  Open();

  EXPECT_EQ(Requests("/add_point.py"), 1u);
  ASSERT_TRUE(Shown("YesPopup"));
  EXPECT_EQ(Message(), ScoreViewController::SERVER_ACCESS_ERROR);
  EXPECT_EQ(user.pointNum, 500);
  EXPECT_EQ(user.coinNum, 1000);
  EXPECT_EQ(user.expNum, 0);
  EXPECT_EQ(Daily().sumPlayCount, 0);
  EXPECT_EQ(Requests("/get_election_now.py"), 0u);
  EXPECT_FALSE(Shown("BonusScreen"));
  // A refusal counted nothing; without an answer the server may have counted
  // it, and the vote stays pending, under the id it was sent with, for the
  // next start to settle.
  const auto& pending = vexilora::PendingCreditModel().Entity().vote;
  const std::string sentId = server.RequestsFor("/add_point.py")[0].Param("vote_id");
  EXPECT_EQ(sentId.size(), 32u);
  if (std::string(GetParam().second).find("\"ret\":0") != std::string::npos) {
    EXPECT_FALSE(pending);
  } else {
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->voteId, sentId);
    EXPECT_EQ(pending->coinNum, 300);
  }
}

// The rows differ in what is wrong: ret is 0, the status is 500 over a body that would pass, the
// body is not JSON, and ret_user is a word instead of a number. The second row fails if the screen
// reads the body without looking at the status.
INSTANTIATE_TEST_SUITE_P(Answers, ScoreVoteFailureTest,
                         ::testing::Values(std::make_pair(200, R"({"ret":0,"ret_user":1})"),
                                           std::make_pair(500, R"({"ret":1,"ret_user":1})"),
                                           std::make_pair(200, "<html>busy</html>"),
                                           std::make_pair(200, R"({"ret":1,"ret_user":"one"})")));

// What a credited play hands to the ladder of its kind: the no-wrong,
// no-pass and perfect flags, and the combo count each ladder reads (the
// daily combo goal the longest run, the weekly one the summed combos).
struct LadderCase {
  bool week;
  int correct, wrong, pass, maxCombo, sumCombo;
  // Whether the bonus popup must appear, as the combo goal is the first step of both ladders here.
  bool comboGoalMet;
  // Expected totals after this one play, so each is 0 or 1. A perfect play needs both no wrong and
  // no pass: 8 right with 2 passes gives noWrong 1 but perfect 0.
  int perfect, noWrong, noPass;
};

class ScoreLadderTest : public ScoreScreenTest, public ::testing::WithParamInterface<LadderCase> {};

TEST_P(ScoreLadderTest, ThePlaysFlagsAndCombosReachTheLadder) {
  const LadderCase c = GetParam();
  vexilora::UserModel().SetId("42");
  User().favorite = kFavorite;
  SetPlay(120, 40, 300, c.correct, c.wrong, c.pass);
  PlayModel::entity.maxComboCount = c.maxCombo;
  PlayModel::entity.sumComboCount = c.sumCombo;
  vexilora::ChallengeRecord* record = nullptr;
  if (c.week) {
    PlayModel().SetPlayLevel(6);
    PlayModel().SetWeekChallenge(true);
    Weekly().steps = {3, 1, 2, 4, 5, 6, 7, 8, 9, 10};  // 7 combos in one play
    record = &Weekly();
  } else {
    Daily().steps = {3, 1, 2};  // a run of 5 in one play
    record = &Daily();
  }

  Open();

  EXPECT_EQ(Shown("BonusScreen"), c.comboGoalMet);
  if (c.comboGoalMet) {
    // Paid with the play's credit: the next step is current and starts clean.
    EXPECT_EQ(record->stepId, 1);
    EXPECT_EQ(record->sumPlayCount, 0);
    return;
  }
  EXPECT_EQ(record->stepId, 0);
  EXPECT_EQ(record->sumPlayCount, 1);
  EXPECT_EQ(record->sumComboCount, c.sumCombo);
  EXPECT_EQ(record->sumPerfectCount, c.perfect);
  EXPECT_EQ(record->sumNoWrongCount, c.noWrong);
  EXPECT_EQ(record->sumNoPassCount, c.noPass);
}

// The rows are chosen so that reading the wrong combo count fails. Daily with run 4 and sum 8 must
// miss the goal of 5, though the sum would reach it. Weekly with run 5 and sum 13 must meet the
// goal of 7, and run 7 with sum 6 must miss it.
INSTANTIATE_TEST_SUITE_P(Plays, ScoreLadderTest,
                         ::testing::Values(LadderCase{false, 8, 0, 2, 5, 8, true, 0, 1, 0},
                                           LadderCase{false, 8, 2, 0, 4, 8, false, 0, 0, 1},
                                           LadderCase{false, 10, 0, 0, 10, 14, true, 1, 1, 1},
                                           LadderCase{true, 9, 1, 0, 5, 13, true, 0, 0, 1},
                                           LadderCase{true, 9, 0, 1, 7, 6, false, 0, 1, 0}));

// A level-up offered at level 6 (118 experience, 500 coins) and accepted.
class ScoreLevelupTest : public ScoreScreenTest {
 protected:
  // The argument is the coins before the play, which adds 300: 1000 becomes 1300 when the offer
  // appears. Experience goes from 100 + 40 down to the cap of 118, which fills the level and
  // brings up the offer.
  void SetUpLevelSix(int coins) {
    vexilora::UserModel().SetId("42");
    auto& user = User();
    user.favorite = kFavorite;
    user.levelId = 6;
    user.expNum = 100;
    user.coinNum = coins;
    SetPlay(120, 40, 300, 6, 2, 2);  // no challenge goal is drawn
  }
};

class ScoreLevelupAnswerTest : public ScoreLevelupTest, public ::testing::WithParamInterface<std::pair<int, const char*>> {};

// The play was credited before the offer, so 1300 coins and 118 experience are the untouched
// state; a price taken too early would leave 800. The offer closes in all three cases, even though
// no level was gained.
TEST_P(ScoreLevelupAnswerTest, RefusedOrFailedLeavesLevelAndCoins) {
  SetUpLevelSix(1000);
  SetAnswer(levelAnswer, {GetParam().first, GetParam().second});
  Open();
  ASSERT_TRUE(Shown("LevelupScreen"));
  Advance(0.5);
  ASSERT_TRUE(Tap("LevelupScreen/Popup/YesButton"));
  Advance(0.5);
  Settle();

  EXPECT_EQ(Requests("/add_level.py"), 1u);
  EXPECT_EQ(User().levelId, 6);
  EXPECT_EQ(User().coinNum, 1300);
  EXPECT_EQ(User().expNum, 118);
  EXPECT_FALSE(Shown("BonusScreen"));
  EXPECT_FALSE(Shown("LevelupScreen"));
  // Only a failure or a refusal is an error; "not accepted" is silent.
  const bool silent = std::string(GetParam().second) == R"({"ret":1,"data":"0"})";
  EXPECT_EQ(Shown("YesPopup"), !silent);
  if (!silent) {
    EXPECT_EQ(Message(), ScoreViewController::SERVER_ACCESS_ERROR);
  }
}

// The middle row has a body that accepts the level-up under status 500, so the status must win.
// The last row is a well-formed "no" and takes the silent branch.
INSTANTIATE_TEST_SUITE_P(Answers, ScoreLevelupAnswerTest,
                         ::testing::Values(std::make_pair(200, R"({"ret":0,"data":"1"})"),
                                           std::make_pair(500, R"({"ret":1,"data":"1"})"),
                                           std::make_pair(200, R"({"ret":1,"data":"0"})")));

// No time passes between the two taps, so the second one comes before the popup can have closed.
// The first tap decides: one request, level 7, and 1300 - 500 = 800 coins.
TEST_F(ScoreLevelupTest, NoTwiceForOneOfferWhenYesAndNoAreTappedTogether) {
  SetUpLevelSix(1000);
  Open();
  Advance(0.5);
  ASSERT_TRUE(Tap("LevelupScreen/Popup/YesButton"));
  // The result of this tap is left unchecked on purpose: the button may or may not still take it,
  // and what counts is that the outcome stays the same.
  Tap("LevelupScreen/Popup/NoButton");
  Advance(0.5);
  Settle();
  EXPECT_EQ(Requests("/add_level.py"), 1u);
  EXPECT_EQ(User().levelId, 7);
  EXPECT_EQ(User().coinNum, 800);
}

// The boundary of the price check: having exactly the 500 coins is enough, and the balance ends at
// 0 without the popup about missing coins.
TEST_F(ScoreLevelupTest, ExactlyTheCoinsOfTheLevelUpPayForIt) {
  SetUpLevelSix(200);  // 500 after the play, 500 needed
  Open();
  ASSERT_TRUE(Shown("LevelupScreen"));
  Advance(0.5);
  ASSERT_TRUE(Tap("LevelupScreen/Popup/YesButton"));
  Advance(0.5);
  Settle();
  EXPECT_FALSE(Shown("NoCoinPopup"));
  EXPECT_EQ(Requests("/add_level.py"), 1u);
  EXPECT_EQ(User().levelId, 7);
  EXPECT_EQ(User().coinNum, 0);
}

// An earlier level-up request that got no answer may have been made: the
// server's copy of the player settles it before another one is sent.
TEST_F(ScoreLevelupTest, AnUnansweredEarlierLevelupIsSettledBeforeAnotherIsSent) {
  struct Case {
    const char* serverLevel;
    std::size_t levelRequests;
  };
  for (const Case& c : {Case{"7", 0u}, Case{"6", 1u}}) {
    SCOPED_TRACE(c.serverLevel);
    SetUpLevelSix(1000);
    // The earlier offer's reward: ten hearts and a gem.
    vexilora::PendingCreditModel().SetLevelup(vexilora::PendingLevelup{6, 0});
    const int gemsBefore = User().gemNum;
    Answer copy{200, R"({"ret":1,"user_id":"42","user_name":"","favorite_member":")" + kFavorite +
                         R"(","user_level":")" + c.serverLevel + R"(","user_point":"120"})"};
    Route("/get_user.py", &copy);
    if (!server.Port()) StartServer();
    const std::size_t levelsBefore = Requests("/add_level.py");
    Load("Score");
    Settle();
    ASSERT_TRUE(Shown("LevelupScreen"));
    Advance(0.5);
    ASSERT_TRUE(Tap("LevelupScreen/Popup/YesButton"));
    Advance(0.5);
    Settle();
    EXPECT_EQ(Requests("/add_level.py") - levelsBefore, c.levelRequests);
    // One level paid for, and one reward (each gives a gem; a new offer's
    // reward may be 5,000 coins).
    EXPECT_EQ(User().levelId, 7);
    EXPECT_EQ(User().gemNum, gemsBefore + 1);
    EXPECT_TRUE(User().coinNum == 800 || (c.levelRequests == 1 && User().coinNum == 5800)) << User().coinNum;
    EXPECT_FALSE(vexilora::PendingCreditModel().Entity().levelup);
    EXPECT_TRUE(Shown("BonusScreen"));
  }
}

TEST_F(ScoreLevelupTest, TooFewCoinsKeepsTheOfferAndLeadsToTheCoinExchange) {
  UseRenderer();
  SetUpLevelSix(100);  // 400 after the play, 500 needed
  User().gemNum = 10;
  Open();
  ASSERT_TRUE(Shown("LevelupScreen"));
  EXPECT_TRUE(IsActive("LevelupScreen/Popup/NeedCoin"));
  EXPECT_FALSE(IsActive("LevelupScreen/Popup/NotNeedCoin"));
  EXPECT_EQ(SpriteOf("LevelupScreen/Popup/BaseImage"), "images/popup/levelopen_base");
  EXPECT_EQ(TextOf("LevelupScreen/Popup/NeedCoin/LevelIdText"), "Lv 6");
  EXPECT_EQ(TextOf("LevelupScreen/Popup/NeedCoin/NextLevelIdText"), "Lv 7");
  EXPECT_EQ(TextOf("LevelupScreen/Popup/NeedCoin/NeedCoinText"), "500");
  Advance(0.5);
  Screenshot("levelup_offer_paid");
  ExpectPicture("levelup_offer_paid",
                {vextest::On(Find("LevelupScreen/Popup/YesButton"), "the yes button", "#FF6FA5", 30, 0.1f, 0.75f),
                 vextest::On(Find("LevelupScreen/Popup/NoButton"), "the no button", "#B79CFF", 30, 0.1f, 0.75f)},
                vextest::LabelsUnder(*Find("LevelupScreen/Popup")));

  ASSERT_TRUE(Tap("LevelupScreen/Popup/YesButton"));
  Advance(0.5);
  EXPECT_TRUE(Shown("NoCoinPopup"));
  EXPECT_TRUE(Shown("LevelupScreen"));
  EXPECT_EQ(Requests("/add_level.py"), 0u);
  Screenshot("levelup_no_coin");
  ExpectPicture("levelup_no_coin",
                {vextest::On(Find("NoCoinPopup/Panel/YesButton"), "the exchange button", "#FF6FA5", 30, 0.15f, 0.8f),
                 vextest::On(Find("NoCoinPopup/Panel/NoButton"), "the cancel button", "#B79CFF", 30, 0.15f, 0.8f)},
                vextest::LabelsUnder(*Find("NoCoinPopup/Panel")));

  ASSERT_TRUE(Tap("NoCoinPopup/Panel/YesButton"));
  Advance(0.5);
  ASSERT_TRUE(Shown("ExchangeCoinScreen"));
  ASSERT_TRUE(Tap("ExchangeCoinScreen/Panel/Row1/ExchangeButton"));
  EXPECT_EQ(User().coinNum, 6400);
  EXPECT_EQ(TextOf("Header/Coin/CoinText"), "6400");
  ASSERT_TRUE(Tap("ExchangeCoinScreen/Panel/CloseButton"));
  Advance(1.0);
  EXPECT_FALSE(Shown("ExchangeCoinScreen"));

  // The coin button opens the exchange too, without closing the offer.
  ASSERT_TRUE(Tap("LevelupScreen/Popup/NeedCoin/CoinButton"));
  Advance(0.5);
  EXPECT_TRUE(Shown("ExchangeCoinScreen"));
  EXPECT_TRUE(Played("sounds/popup_open"));
  ASSERT_TRUE(Tap("ExchangeCoinScreen/Panel/CloseButton"));
  Advance(1.0);

  ASSERT_TRUE(Tap("LevelupScreen/Popup/YesButton"));
  Advance(0.5);
  Settle();
  EXPECT_EQ(Requests("/add_level.py"), 1u);
  EXPECT_EQ(User().levelId, 7);
  EXPECT_EQ(User().coinNum, 5900);
  EXPECT_TRUE(Shown("BonusScreen"));
}

// The level stays full and affordable here, so declining is the one reason why no request goes
// out.
TEST_F(ScoreLevelupTest, NoClosesTheOfferWithoutAsking) {
  SetUpLevelSix(1000);
  Open();
  Advance(0.5);
  ASSERT_TRUE(Tap("LevelupScreen/Popup/NoButton"));
  Advance(0.5);
  Settle();
  EXPECT_FALSE(Shown("LevelupScreen"));
  EXPECT_EQ(Requests("/add_level.py"), 0u);
  EXPECT_EQ(User().levelId, 6);
}

// The experience is full, which brings up an offer at the lower levels in the other tests; at 99
// it must not, even once the bonus popup has closed.
TEST_F(ScoreScreenTest, WeeklyStepFourShowsItsPictureAndTopLevelIsNeverOffered) {
  vexilora::UserModel().SetId("42");
  auto& user = User();
  user.favorite = kFavorite;
  user.levelId = 99;
  user.expNum = 3921;  // the whole of level 99
  user.heartNum = 5;
  PlayModel().SetPlayLevel(6);
  PlayModel().SetWeekChallenge(true);
  // stepId counts from 0, so 3 selects the fourth entry, goal 1. Goal numbers belong to their
  // ladder: 1 asks for 9 right here but for 7 on the daily one.
  Weekly().steps = {2, 3, 4, 1, 5, 6, 7, 8, 9, 10};
  Weekly().stepId = 3;  // fourth goal: 9 or more right in one play
  SetPlay(150, 100, 700, 9, 1, 0);

  Open();

  ASSERT_TRUE(Shown("BonusScreen"));
  EXPECT_EQ(SpriteOf("BonusScreen/Popup/BonusImage"), "images/stageclear/weekly_bonus2");
  EXPECT_EQ(Daily().sumPlayCount, 0);  // a weekly play leaves the daily ladder alone
  Advance(0.5);
  ASSERT_TRUE(Tap("BonusScreen/Popup/DoneButton"));
  EXPECT_EQ(user.heartNum, 8);
  // Coins start at 0 in this test, so the sum is the play's 700 and the step's 2000.
  EXPECT_EQ(user.coinNum, 700 + 2000);
  EXPECT_EQ(ItemStock(user), 3);
  EXPECT_EQ(Weekly().stepId, 4);
  Advance(0.5);
  EXPECT_FALSE(Shown("BonusScreen"));
  EXPECT_FALSE(Shown("LevelupScreen"));
}

// The result card still shows the play, though nothing is voted, loaded or credited. The popup
// about the network comes from the forced offline state.
TEST_F(ScoreScreenTest, NoFavouriteSendsNothingAndCreditsNothing) {
  engine::Reachability::SetForcedOffline(true);
  User().coinNum = 1000;
  SetPlay(120, 40, 300, 10, 0, 0);
  Open();
  // The switch is static and not part of the fixture, so it is put back before the checks, right
  // after the screen has settled.
  engine::Reachability::SetForcedOffline(false);

  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_TRUE(Played("sounds/gameclear"));
  EXPECT_EQ(User().coinNum, 1000);
  EXPECT_EQ(User().pointNum, 0);
  EXPECT_EQ(TextOf("FavoritePanel/NameText"), "");
  EXPECT_EQ(TextOf("FavoritePanel/PointText"), "-");
  EXPECT_TRUE(Shown("NetworkPopup"));
  EXPECT_EQ(TextOf("ResultCard/PointText"), "120 pt");
}

TEST_F(ScoreScreenTest, BackFromTheRankingOnlyRedrawsTheElection) {
  User().favorite = kFavorite;
  SetPlay(120, 40, 300, 10, 0, 0);
  // Replaces the "Quiz" that SetUp stores. The previous scene decides whether the screen votes,
  // which keeps one play from being voted for and credited again on each return.
  vexilora::AppManager::SetPrevSceneName("Score");

  // An election in memory: shown as it is, even without the favourite.
  vexilora::Election::ranking = {{"朝凪 ひより", "20480", "1"}};
  Open();
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_FALSE(Played("sounds/gameclear"));
  // The favourite is not in this ranking, so the panel falls back to dashes and does not ask the
  // server for a newer one.
  EXPECT_EQ(TextOf("FavoritePanel/PointText"), "-");
  EXPECT_EQ(TextOf("FavoritePanel/RankingText"), "-");
  EXPECT_EQ(TextOf("ResultCard/PointText"), "120 pt");

  // None in memory: the running election is loaded, still no vote.
  vexilora::Election::ranking.clear();
  // Loads the scene directly, because Open has already started the server for this test.
  Load("Score");
  Settle();
  EXPECT_EQ(Requests("/get_election_now.py"), 1u);
  EXPECT_EQ(Requests("/add_point.py"), 0u);
  EXPECT_EQ(TextOf("FavoritePanel/PointText"), "18230 pt");
  EXPECT_EQ(User().pointNum, 0);
}

TEST_F(ScoreScreenTest, ConfirmationAfterLeavingIsStillCredited) {
  vexilora::UserModel().SetId("42");
  auto& user = User();
  user.favorite = kFavorite;
  user.coinNum = 1000;
  Daily().steps = {1, 6, 8};
  SetPlay(120, 40, 300, 10, 0, 0);
  server.CloseGate("/add_point.py");
  StartServer();
  Load("Score");
  ASSERT_TRUE(server.WaitForWaiting("/add_point.py"));
  ASSERT_TRUE(Tap("Buttons/BackButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "Top");
  EXPECT_EQ(PlayModel::bonus.pointNum, 0);  // the session was reset on leaving
  server.OpenGate("/add_point.py");
  Settle();

  EXPECT_EQ(user.pointNum, 120);
  EXPECT_EQ(user.coinNum, 1000 + 300 + 500);  // the play and the finished step's reward
  EXPECT_EQ(Daily().stepId, 1);
  EXPECT_EQ(Requests("/get_election_now.py"), 0u);
}

// An earlier play's vote still pending (its answer never came): the
// server's copy of the player settles it before this play's vote goes out,
// since the server keeps only the last vote id it counted.
TEST_F(ScoreScreenTest, AnEarlierPendingVoteIsSettledFromTheServersCopyFirst) {
  vexilora::UserModel().SetId("42");
  auto& user = User();
  user.favorite = kFavorite;
  user.coinNum = 1000;
  user.pointNum = 500;
  Daily().steps = {1, 6, 8};
  vexilora::PendingVote earlier;
  earlier.voteId = "e0";
  earlier.member = kFavorite;
  earlier.pointNum = 50;
  earlier.coinNum = 200;
  vexilora::PendingCreditModel().SetVote(earlier);
  Answer copy{200, R"({"ret":1,"user_id":"42","user_name":"","favorite_member":")" + kFavorite +
                       R"(","user_level":"1","user_point":"550","last_vote_id":"e0"})"};
  Route("/get_user.py", &copy);
  SetPlay(120, 40, 300, 6, 2, 2);

  Open();

  ASSERT_EQ(Requests("/get_user.py"), 1u);
  const auto votes = server.RequestsFor("/add_point.py");
  ASSERT_EQ(votes.size(), 1u);
  EXPECT_NE(votes[0].Param("vote_id"), "e0");
  // The earlier play's coins, its points from the copy, then this play's.
  EXPECT_EQ(user.coinNum, 1000 + 200 + 300);
  EXPECT_EQ(user.pointNum, 550 + 120);
  EXPECT_EQ(Daily().sumPlayCount, 2);
  EXPECT_FALSE(vexilora::PendingCreditModel().Entity().vote);
}

TEST_F(ScoreScreenTest, ButtonsLeaveForTopStartAndRanking) {
  struct Case {
    const char* button;
    const char* scene;
  };
  for (const Case& c : {Case{"Buttons/BackButton", "Top"}, Case{"Buttons/RetryButton", "Start"},
                        Case{"Buttons/RankingButton", "Ranking"}}) {
    SCOPED_TRACE(c.button);
    // Filled again in each round, because leaving for Top or Start clears the play.
    SetPlay(120, 40, 300, 10, 0, 0);
    // Any scene but the quiz will do: the rounds are about the exits, so no vote should run.
    vexilora::AppManager::SetPrevSceneName("Top");
    // Starts from None so that the change to Now, checked in the ranking round, can only come from
    // leaving the screen.
    vexilora::Election::InitRequestData(vexilora::Election::Request::None, "12");
    // The port is 0 until the server runs, so the first round starts it and the later ones reuse
    // it.
    if (!server.Port()) StartServer();
    Load("Score");
    Settle();
    ASSERT_TRUE(Tap(c.button));
    Advance(0.1);
    EXPECT_EQ(Scene(), c.scene);
    const bool toRanking = std::string(c.scene) == "Ranking";
    // Leaving for the ranking keeps the play on show for the way back.
    EXPECT_EQ(PlayModel::bonus.pointNum, toRanking ? 120 : 0);
    EXPECT_EQ(PlayModel::entity.correctCount, toRanking ? 10 : 0);
    // The retry tap is also logged for analytics. The log is read back as text and must hold the
    // event with exactly this spelling and order of fields; on a mismatch the whole log is
    // printed.
    if (std::string(c.scene) == "Start") {
      std::ifstream log(vexilora::AnalyticsClient::LogPath());
      const std::string events((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
      EXPECT_NE(events.find(R"("event":"tap","parameters":{"name":"retry"})"), std::string::npos) << events;
    }
    if (toRanking) {
      // This is the value that makes the screen skip the vote on the way back, so the ranking exit
      // and the return depend on the same name.
      EXPECT_EQ(vexilora::AppManager::GetPrevSceneName(), "Score");
      EXPECT_EQ(vexilora::Election::request, vexilora::Election::Request::Now);
      EXPECT_EQ(vexilora::Election::number, "12");
    }
  }
}

}  // namespace
