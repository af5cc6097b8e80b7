// The answer screen's mistake report, and leaving the app in the middle of
// a play.
#include "engine/core/Engine.h"
#include "tests/screens/quiz/QuizScreenTest.h"

namespace quizscreen {
namespace {

// Report only taps the button. The request and the popup come later, so each test runs Settle and
// Advance before it looks at either.
class ReportAndPauseTest : public QuizScreenTest {
 protected:
  void Report() { ASSERT_TRUE(Tap("AnswerScreen/Panel/ReportButton")); }
  std::string Thanks() { return TextOf("YesPopup/Panel/TitleText"); }
  void CloseThanks() {
    ASSERT_TRUE(Tap("YesPopup/Panel/Button"));
    Advance(0.5);
  }
};

TEST_F(ReportAndPauseTest, EveryReportSendsTheQuizAndThanksThePlayer) {
  StartPlay(0);
  AnswerChoice(true);
  // Read while the question is still current, because Next moves the controller on to another
  // quiz.
  const int quizId = Controller()->quiz().id;
  Report();
  Report();  // within the throttle: counts once
  Settle();
  Advance(0.5);
  ASSERT_EQ(Reports(), 1u);
  const auto request = server.RequestsFor("/report_mistake.py").front();
  EXPECT_EQ(request.Param("app_id"), "vexilora");
  EXPECT_EQ(request.Param("user_id"), "42");
  EXPECT_EQ(request.Param("quiz_id"), std::to_string(quizId));
  EXPECT_EQ(Thanks(), "間違い報告ありがとうございました！");
  CloseThanks();
  EXPECT_EQ(Find("YesPopup"), nullptr);

  // Together with the half second in CloseThanks, this outlasts the throttle that swallowed the
  // second tap above, so the next tap counts and the total goes from 1 to 2.
  Advance(1.0);
  Report();
  Settle();
  Advance(0.5);
  EXPECT_EQ(Reports(), 2u);
  EXPECT_EQ(Thanks(), "間違い報告ありがとうございました！");
  // The play is not touched by a report.
  CloseThanks();
  Next();
  EXPECT_EQ(TextOf("QuizBar/StepText"), "2 / 10");
}

TEST_F(ReportAndPauseTest, AFailedReportThanksThePlayerAllTheSame) {
  // The server handler reads this on each request, so it must be set before the report. The body
  // still says ret 1; only the HTTP status fails.
  reportStatus = 500;
  StartPlay(0);
  AnswerChoice(false);
  Report();
  Settle();
  Advance(0.5);
  EXPECT_EQ(Reports(), 1u);
  EXPECT_EQ(Thanks(), "間違い報告ありがとうございました！");
}

TEST_F(ReportAndPauseTest, ComingBackFromThePauseMidQuestionEndsOnTheTopScreen) {
  StartPlay(0);
  WaitChoosing();
  // Compared exactly further down: a single tick of the timer in the 0.5 seconds after the resume
  // would change it.
  const float left = Controller()->CurrentChoiceTime();
  engine::Engine::Instance().Pause();
  engine::Engine::Instance().Resume();
  Advance(0.5);
  EXPECT_FALSE(Controller()->IsTimerRunning());
  EXPECT_EQ(Controller()->CurrentChoiceTime(), left);
  EXPECT_EQ(TextOf("ClosePopup/Panel/TitleText"), "ゲームが中断されたのでトップに戻ります。");
  // The question can no longer be answered.
  Tap(ChoiceToggle(true));
  // Neither tap's result is asserted. The toggle is the right answer, so an accepted one would
  // raise correctCount to 1.
  Tap(Part("OkButton"));
  Advance(0.2);
  EXPECT_EQ(Entity().correctCount, 0);
  ASSERT_TRUE(Tap("ClosePopup/Panel/Button"));
  Advance(0.6);
  EXPECT_EQ(Scene(), "Top");
}

TEST_F(ReportAndPauseTest, ThePauseDuringTheQuestionDelayStillEndsThePlay) {
  StartPlay(0);
  // No WaitChoosing here, so the pause falls before the choices open and the timer runs.
  Advance(0.5);
  engine::Engine::Instance().Pause();
  engine::Engine::Instance().Resume();
  Advance(3.0);
  EXPECT_FALSE(Controller()->IsTimerRunning());
  EXPECT_NE(Find("ClosePopup"), nullptr);
  ASSERT_TRUE(Tap("ClosePopup/Panel/Button"));
  Advance(0.6);
  EXPECT_EQ(Scene(), "Top");
}

TEST_F(ReportAndPauseTest, ThePauseWithTheGameOverScreenUpChangesNothing) {
  StartPlay(0);
  // Three wrong answers use up the three lives. Next is left out after the third, whose tap leads
  // to the game-over screen and gets a longer wait.
  for (int i = 0; i < 3; ++i) {
    AnswerChoice(false);
    if (i < 2) Next();
  }
  ASSERT_TRUE(Tap("AnswerScreen/Panel/NextButton"));
  Advance(1.0);
  ASSERT_TRUE(GameOver()->IsOpen());
  engine::Engine::Instance().Pause();
  engine::Engine::Instance().Resume();
  Advance(0.5);
  EXPECT_EQ(Find("ClosePopup"), nullptr);
  EXPECT_TRUE(GameOver()->IsOpen());
  EXPECT_EQ(Scene(), "Quiz");
}

}  // namespace
}  // namespace quizscreen
