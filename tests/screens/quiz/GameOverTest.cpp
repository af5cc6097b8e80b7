// The game-over screen after the last life: continue for a heart, for a
// video, through the heart exchange, or give up; and what a continue gives
// back to the play.
#include "game/progression/RecoverCounter.h"
#include "game/ui/HouseRewardVideo.h"
#include "game/ui/Popup.h"
#include "tests/screens/quiz/QuizScreenTest.h"

namespace quizscreen {
namespace {

class GameOverTest : public QuizScreenTest {
 protected:
  // Three wrong answers at `level` and the Next tap after the third.
  void LoseAllLives() {
    for (int i = 0; i < 3; ++i) {
      AnswerChoice(false);
      if (i < 2) Next();
    }
    ASSERT_TRUE(Tap("AnswerScreen/Panel/NextButton"));
    Advance(1.0);
  }
};

TEST_F(GameOverTest, ContinueForAHeartRestoresLivesAndPasses) {
  User().heartNum = 2;
  StartPlay(3);  // one pass at level 3
  PassQuestion();
  Next();
  EXPECT_EQ(TextOf("QuizBar/PassText"), "0 / 1");
  // With no pass left the pass button is grey and cannot be used.
  WaitChoosing();
  EXPECT_FALSE(Interactable(Part("PassButton")));
  ASSERT_TRUE(Tap(ChoiceToggle(false)));
  ASSERT_TRUE(Tap(Part("OkButton")));
  WaitAnswerScreen();
  Next();
  AnswerChoice(false);
  Next();
  AnswerChoice(false);
  EXPECT_EQ(TextOf("QuizBar/LifeText"), "0 / 3");
  ASSERT_TRUE(Tap("AnswerScreen/Panel/NextButton"));
  Advance(1.0);

  EXPECT_TRUE(Controller()->IsInGameoverScreen());
  EXPECT_TRUE(GameOver()->IsOpen());
  EXPECT_TRUE(IsActive("GameOverScreen/Panel"));
  EXPECT_EQ(SpriteOf("GameOverScreen/Panel"), "answer/continue_base");
  EXPECT_EQ(Played("sounds/gameover"), 1);
  // The answer screen stays open under it.
  EXPECT_TRUE(Answer()->IsOpen());
  EXPECT_EQ(Controller()->CurrentStepId(), 3);

  ASSERT_TRUE(Tap("GameOverScreen/Panel/YesButton"));
  Advance(1.0);
  EXPECT_EQ(User().heartNum, 1);
  EXPECT_FALSE(GameOver()->IsOpen());
  EXPECT_FALSE(IsActive("GameOverScreen/Panel"));
  EXPECT_FALSE(Controller()->IsInGameoverScreen());
  EXPECT_EQ(Played("sounds/continue"), 1);
  EXPECT_EQ(TextOf("QuizBar/LifeText"), "3 / 3");
  EXPECT_EQ(TextOf("QuizBar/PassText"), "1 / 1");
  EXPECT_EQ(vexilora::SoundManager::CurrentBgmName(), "Play");

  // Next goes on with the play, and the pass can be used again.
  Next();
  EXPECT_EQ(TextOf("QuizBar/StepText"), "5 / 10");
  WaitChoosing();
  EXPECT_TRUE(Interactable(Part("PassButton")));
}

TEST_F(GameOverTest, AContinueFromAFullStockStartsNoCountdown) {
  // Unlike a play start, a continue that leaves five hearts or more runs
  // no recovery countdown; one that leaves fewer does.
  for (const auto& [hearts, counting] : {std::pair{6, false}, std::pair{5, true}}) {
    SCOPED_TRACE(hearts);
    vexilora::RecoverCounter::Reset();
    vexilora::RecoverCounter counter;
    counter.InitRemoteTime("2026-12-23 09:00:00");
    User().heartNum = hearts;
    StartPlay(0);
    LoseAllLives();
    ASSERT_TRUE(GameOver()->IsOpen());
    ASSERT_TRUE(Tap("GameOverScreen/Panel/YesButton"));
    Advance(1.0);
    EXPECT_EQ(User().heartNum, hearts - 1);
    EXPECT_EQ(counter.IsCounting(), counting);
  }
}

TEST_F(GameOverTest, LosingTheLastLifeOnTheTenthQuestionAndContinuingFinishesThePlay) {
  User().heartNum = 1;
  StartPlay(0);
  for (int step = 1; step <= 7; ++step) {
    AnswerChoice(true);
    Next();
  }
  LoseAllLives();
  ASSERT_TRUE(GameOver()->IsOpen());
  EXPECT_EQ(Controller()->CurrentStepId(), 9);
  ASSERT_TRUE(Tap("GameOverScreen/Panel/YesButton"));
  Advance(1.0);
  EXPECT_EQ(User().heartNum, 0);
  Next();
  EXPECT_EQ(Scene(), "Score");
  EXPECT_EQ(Entity().correctCount, 7);
}

TEST_F(GameOverTest, WithNoHeartContinueOffersTheExchangeAndAVideoGivesTheHeart) {
  User().heartNum = 0;
  StartPlay(0);
  LoseAllLives();
  ASSERT_TRUE(GameOver()->IsOpen());

  ASSERT_TRUE(Tap("GameOverScreen/Panel/YesButton"));
  Advance(0.5);
  // Nothing reaches the play: the notice of no hearts asks what to do.
  ASSERT_NE(Find("NoHeartPopup"), nullptr);
  EXPECT_TRUE(GameOver()->IsOpen());
  EXPECT_EQ(Entity().lifeNum, 0);
  // Its No plays the video; watched to the end it gives one heart.
  ASSERT_TRUE(Tap("NoHeartPopup/Panel/NoButton"));
  Advance(0.5);
  ASSERT_NE(Find("RewardVideo"), nullptr);
  Advance(vexilora::HouseRewardVideo::kClipSeconds + 0.5);
  EXPECT_EQ(Find("RewardVideo"), nullptr);
  EXPECT_EQ(User().heartNum, 1);
  EXPECT_EQ(TextOf("GameOverScreen/Panel/HeartCountView/CountText").empty(), false);

  Advance(1.0);  // past the button's throttle
  ASSERT_TRUE(Tap("GameOverScreen/Panel/YesButton"));
  Advance(1.0);
  EXPECT_EQ(User().heartNum, 0);
  EXPECT_EQ(TextOf("QuizBar/LifeText"), "3 / 3");
  EXPECT_FALSE(GameOver()->IsOpen());
}

TEST_F(GameOverTest, TheVideoButtonGivesAHeartAndTheHeartButtonOpensTheExchange) {
  User().heartNum = 0;
  StartPlay(0);
  LoseAllLives();
  ASSERT_TRUE(Tap("GameOverScreen/Panel/CMButton"));
  Advance(vexilora::HouseRewardVideo::kClipSeconds + 1.0);
  EXPECT_EQ(User().heartNum, 1);
  EXPECT_TRUE(GameOver()->IsOpen());

  // The hearts button and the heart count's own "+" both open the exchange.
  for (const char* button : {"GameOverScreen/Panel/HeartButton", "GameOverScreen/Panel/HeartCountView/Button"}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(Tap(button));
    Advance(0.5);
    ASSERT_NE(Find("ExchangeHeartScreen"), nullptr);
    EXPECT_TRUE(GameOver()->IsOpen());
    ASSERT_TRUE(Tap("ExchangeHeartScreen/Panel/CloseButton"));
    Advance(1.5);  // closed, and past the throttle of the buttons
    EXPECT_EQ(Find("ExchangeHeartScreen"), nullptr);
  }
}

TEST_F(GameOverTest, WithNoVideoReadyTheVideoButtonSaysSoAndGivesNothing) {
  vexilora::HouseRewardVideo::SetAdsEnabled(false);
  User().heartNum = 0;
  StartPlay(0);
  LoseAllLives();
  ASSERT_TRUE(Tap("GameOverScreen/Panel/CMButton"));
  Advance(0.5);
  EXPECT_EQ(TextOf("YesPopup/Panel/TitleText"), vexilora::Popup::RewardMovieNoAd);
  EXPECT_EQ(User().heartNum, 0);
}

TEST_F(GameOverTest, GivingUpOpensLevelSelectAndScoresNothing) {
  StartPlay(0);
  LoseAllLives();
  ASSERT_TRUE(Tap("GameOverScreen/Panel/CloseButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "Level");
  EXPECT_EQ(vexilora::PlayModel::bonus.pointNum, 0);
  EXPECT_EQ(User().playCount, 0);
}

}  // namespace
}  // namespace quizscreen
