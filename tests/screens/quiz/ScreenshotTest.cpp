// The quiz screen as a player sees it, drawn by the software renderer into
// BUILD/screenshots/quiz/: a question of every view mid-answer, every
// picture effect half-way through the answer time, the answer screen after
// right, wrong and passed answers (and over a picture quiz), and the
// game-over screen.
#include "tests/screens/quiz/QuizScreenTest.h"

namespace quizscreen {
namespace {

struct ViewCase {
  QuizType type;
  const char* name;
};

class ViewShotTest : public QuizScreenTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewShotTest, AQuestionMidAnswer) {
  UseRenderer();
  const ViewCase c = GetParam();
  const bool picture = vexilora::IsImageSceneType(static_cast<int>(vexilora::SceneTypeOf(static_cast<int>(c.type))));
  StartPlay(picture ? 4 : 1, c.type);
  WaitChoosing();
  // Something chosen, as a player half-way through the question.
  if (IsActive(Part("Toggle2"))) Tap(Part("Toggle2"));
  if (IsActive(Part("Button1"))) Tap(Part("Button1"));
  if (IsActive(Part("Button3"))) Tap(Part("Button3"));
  if (c.type == QuizType::TextInput) {
    ASSERT_TRUE(Command("type はじまり").ok);
  }
  // Half of the answer time gone.
  Advance(Controller()->ChoiceLimitTime() / 2.0f - 0.4f);
  Screenshot(c.name);
  EXPECT_NEAR(Controller()->answeredTime, 0.5f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Views, ViewShotTest,
    ::testing::Values(ViewCase{QuizType::Choice4, "choice4"}, ViewCase{QuizType::YesNo, "yesno"},
                      ViewCase{QuizType::Blank, "blank"}, ViewCase{QuizType::TextInput, "textinput"},
                      ViewCase{QuizType::Order, "order"}, ViewCase{QuizType::Multi, "multi"},
                      ViewCase{QuizType::Multi4ImageMosaic, "effect_mosaic"},
                      ViewCase{QuizType::Multi8Image2Photo, "effect_twophoto"},
                      ViewCase{QuizType::Multi4ImageBarVMask, "effect_barv"},
                      ViewCase{QuizType::Multi8ImageBarHMask, "effect_barh"},
                      ViewCase{QuizType::Multi4ImageCircleMask, "effect_circle"},
                      ViewCase{QuizType::Multi8Image2BarVMask, "effect_twobarv"},
                      ViewCase{QuizType::Multi4Image2BarHMask, "effect_twobarh"}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

class OverlayShotTest : public QuizScreenTest {};

TEST_F(OverlayShotTest, TheAnswerScreenAfterRightWrongAndPassedAnswers) {
  UseRenderer();
  StartPlay(0);
  AnswerChoice(true);
  Next();
  WaitChoosing();
  ASSERT_TRUE(Tap(ChoiceToggle(true)));
  ASSERT_TRUE(Tap(Part("OkButton")));
  // While the points rise.
  ASSERT_TRUE(RunUntil([] { return Answer()->IsOpen(); }));
  Advance(0.75);
  Screenshot("answer_right");
  Next();
  AnswerChoice(false);
  Screenshot("answer_wrong");
  Next();
  PassQuestion();
  Screenshot("answer_pass");
}

TEST_F(OverlayShotTest, TheAnswerScreenOfAPictureQuiz) {
  UseRenderer();
  StartPlay(4, QuizType::Multi4ImageMosaic);
  AnswerChoice(true);
  Screenshot("answer_picture_right");
  Next();
  AnswerChoice(false);
  Screenshot("answer_picture_wrong");
}

TEST_F(OverlayShotTest, TheGameOverScreen) {
  UseRenderer();
  User().heartNum = 2;
  StartPlay(0);
  for (int i = 0; i < 3; ++i) {
    AnswerChoice(false);
    if (i < 2) Next();
  }
  ASSERT_TRUE(Tap("AnswerScreen/Panel/NextButton"));
  Advance(1.0);
  Screenshot("gameover");
}

TEST_F(OverlayShotTest, TheReportThanks) {
  UseRenderer();
  StartPlay(0);
  AnswerChoice(true);
  ASSERT_TRUE(Tap("AnswerScreen/Panel/ReportButton"));
  Settle();
  Advance(0.6);
  Screenshot("report_thanks");
}

}  // namespace
}  // namespace quizscreen
