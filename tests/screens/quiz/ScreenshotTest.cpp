// The quiz screen as a player sees it, drawn by the software renderer and
// published in BUILD/screenshots/quiz/: a question of every view mid-answer,
// every picture effect half-way through the answer time, the answer screen
// after right, wrong and passed answers (and over a picture quiz), and the
// game-over screen; each checked for its labels and, where the layout puts
// them, its buttons, timer and stamps.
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
  // Half of the timer's bar still filled, in the blue of the first bar or
  // the lilac of the second; the step, the question and the view's labels
  // written (but the button the keyboard covers); the pass and OK buttons in
  // their colours.
  auto labels = vextest::LabelsUnder(*Find(ViewName()));
  if (c.type == QuizType::TextInput) std::erase(labels, Find(Part("KeyboardButton")));
  labels.push_back(Find("QuizBar/StepText"));
  if (!picture) labels.push_back(Find("QuestionCard/QuestionText"));
  const bool second = IsActive("TimerBar/TimeLimitFill2");
  engine::Node* timer = Find(second ? "TimerBar/TimeLimitFill2" : "TimerBar/TimeLimitFill");
  ExpectPicture(c.name,
                {vextest::On(timer, "the time left", second ? "#9C8CFF" : "#7CC8FF", 30, 0.1f, 0.5f),
                 vextest::On(timer, "the time gone", "#F1E6F7", 16, 0.9f, 0.5f),
                 vextest::On(Find(Part("PassButton")), "the pass button", "#B79CFF", 30, 0.1f, 0.75f),
                 vextest::On(Find(Part("OkButton")), "the OK button", "#FF6FA5", 30, 0.1f, 0.75f)},
                labels);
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

class OverlayShotTest : public QuizScreenTest {
 protected:
  // The answer card: its next, top and report buttons in their colours and
  // written, the answer's caption, and the labels and stamp that differ by
  // outcome.
  void ExpectAnswerScreen(const std::string& name, std::vector<engine::Node*> labels,
                          std::vector<vextest::Probe> probes = {}) {
    const std::string panel = "AnswerScreen/Panel/";
    for (const char* label : {"NextButton/Label", "TopButton/Label", "ReportButton/Label", "AnswerCaption"})
      labels.push_back(Find(panel + label));
    probes.push_back(vextest::On(Find(panel + "NextButton"), "the next button", "#FF6FA5", 30, 0.1f, 0.75f));
    probes.push_back(vextest::On(Find(panel + "TopButton"), "the top button", "#B79CFF", 30, 0.1f, 0.75f));
    probes.push_back(vextest::On(Find(panel + "ReportButton"), "the report button", "#7CC8FF", 30, 0.1f, 0.75f));
    ExpectPicture(name, probes, labels);
  }
  // The green ring of a right answer, the red cross of a wrong one.
  vextest::Probe RightStamp() {
    return vextest::On(Find("AnswerScreen/WinLostImage"), "the green ring", "#3CCB7F", 40, 0.5f, 0.93f);
  }
  vextest::Probe WrongStamp() {
    return vextest::On(Find("AnswerScreen/WinLostImage"), "the red cross", "#FF8C8F", 30, 0.2f, 0.2f);
  }
};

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
  ExpectAnswerScreen("answer_right", {Find("AnswerScreen/Panel/AnswerText")}, {RightStamp()});
  Next();
  AnswerChoice(false);
  Screenshot("answer_wrong");
  ExpectAnswerScreen("answer_wrong",
                     {Find("AnswerScreen/Panel/LostMark/Label"), Find("AnswerScreen/Panel/LostMark/Sub")},
                     {WrongStamp()});
  Next();
  PassQuestion();
  Screenshot("answer_pass");
  ExpectAnswerScreen("answer_pass", {Find("AnswerScreen/Panel/PassMark/Label")});
}

TEST_F(OverlayShotTest, TheAnswerScreenOfAPictureQuiz) {
  UseRenderer();
  StartPlay(4, QuizType::Multi4ImageMosaic);
  AnswerChoice(true);
  Screenshot("answer_picture_right");
  ExpectAnswerScreen("answer_picture_right", {Find("AnswerScreen/Panel/AnswerText")}, {RightStamp()});
  Next();
  AnswerChoice(false);
  Screenshot("answer_picture_wrong");
  ExpectAnswerScreen("answer_picture_wrong", {Find("AnswerScreen/Panel/LostMark/Label")}, {WrongStamp()});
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
  const std::string panel = "GameOverScreen/Panel/";
  ExpectPicture("gameover",
                {vextest::On(Find(panel + "YesButton"), "the continue button", "#3CCB7F", 30, 0.08f, 0.75f),
                 vextest::On(Find(panel + "CMButton"), "the video button", "#7CC8FF", 30, 0.1f, 0.75f),
                 vextest::On(Find(panel + "HeartButton"), "the heart button", "#FF6FA5", 30, 0.1f, 0.75f),
                 vextest::On(Find(panel + "CloseButton"), "the give-up button", "#B79CFF", 30, 0.1f, 0.75f)},
                vextest::LabelsUnder(*Find("GameOverScreen/Panel")));
}

TEST_F(OverlayShotTest, TheReportThanks) {
  UseRenderer();
  StartPlay(0);
  AnswerChoice(true);
  ASSERT_TRUE(Tap("AnswerScreen/Panel/ReportButton"));
  Settle();
  Advance(0.6);
  Screenshot("report_thanks");
  // The thanks over the answer card, which one dim darkens.
  ASSERT_NE(Find("YesPopup"), nullptr);
  ExpectPicture("report_thanks",
                {vextest::On(Find("YesPopup/Panel/Button"), "the OK button", "#FF6FA5", 30, 0.5f, 0.85f),
                 vextest::On(Find("YesPopup/Panel"), "the card", "#FFFFFF", 4, 0.05f, 0.9f),
                 vextest::On(Find("AnswerScreen/Panel/NextButton"), "the next button under the dim", "#A8527F", 20,
                             0.1f, 0.75f)},
                vextest::LabelsUnder(*Find("YesPopup/Panel")));
}

}  // namespace
}  // namespace quizscreen
