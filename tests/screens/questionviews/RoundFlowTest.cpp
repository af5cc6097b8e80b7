// The eight views as the round controller drives them through a play: the
// previous view finishes as the next question is set up, the text runs for a
// second, then the choices open. Only the view of the question on screen is
// seen and answers; a picture question's picture is up from the start.
#include <array>

#include "game/play/TypeBlankView.h"
#include "game/play/TypeChoice4View.h"
#include "game/play/TypeMulti4ImageView.h"
#include "game/play/TypeMulti8ImageView.h"
#include "game/play/TypeMultiView.h"
#include "game/play/TypeOrderView.h"
#include "game/play/TypeTextInputView.h"
#include "game/play/TypeYesNoView.h"
#include "game/quiz/QuizImages.h"
#include "tests/screens/questionviews/QuestionViewFixture.h"

namespace questionviews {
namespace {

using vexilora::Quiz;
using vexilora::QuizType;
using vexilora::TypeBaseView;

TEST_F(QuestionViewTest, ViewsTakeTurnsThroughAPlay) {
  SetChoices({{"list", {"A", "B", "C", "D", "E", "F"}}});
  auto t = std::make_shared<engine::Texture>();
  t->width = 500;
  t->height = 256;
  t->rgba.assign(500u * 256u * 4u, 0xA0);
  vexilora::QuizImages::textures["q"] = t;

  const std::array<std::string, 8> names = {"TypeChoice4View", "TypeYesNoView", "TypeBlankView",
                                            "TypeTextInputView", "TypeOrderView", "TypeMultiView",
                                            "TypeMulti4ImageView", "TypeMulti8ImageView"};
  std::array<TypeBaseView*, 8> views{};
  for (int i = 0; i < 8; ++i) views[i] = &Place<TypeBaseView>(names[i]);

  auto quizOf = [](QuizType type) {
    Quiz q = MakeQuiz(type, "Q", "A", "list");
    if (type == QuizType::Blank) q.choiceId = "c";
    if (type == QuizType::Order) q.answer = "A;B;C;D";
    q.questionImage = "q";
    return q;
  };
  const QuizType play[] = {QuizType::Multi4ImageMosaic, QuizType::Multi4ImageCircleMask, QuizType::Choice4,
                           QuizType::TextInput,         QuizType::Multi8Image2Photo,     QuizType::Blank,
                           QuizType::YesNo,             QuizType::Order,                 QuizType::Multi,
                           QuizType::Choice4};
  TypeBaseView* previous = nullptr;
  int passes = 0;
  for (QuizType type : play) {
    const Quiz quiz = quizOf(type);
    TypeBaseView* view = views[quiz.sceneTypeId];
    if (previous) previous->FinishChoice();
    view->Init(quiz, false);
    Advance(1.0);  // the second before the question text
    const bool isPicture = vexilora::IsImageSceneType(quiz.sceneTypeId);
    EXPECT_EQ(IsActive(names[quiz.sceneTypeId] + "/QuestionImage/Image"), isPicture) << names[quiz.sceneTypeId];
    view->GetQuestionText();
    view->EnablePassButton(true);
    view->StartChoice(2);
    Advance(0.5);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(views[i]->node().active(), views[i] == view) << names[i] << " during " << names[quiz.sceneTypeId];
    // The text-entry panel covers the buttons until it is finished.
    if (type == QuizType::TextInput) {
      ASSERT_TRUE(Command("key enter").ok);
    }
    ASSERT_TRUE(Tap(PathOf(names[quiz.sceneTypeId], "PassButton"))) << names[quiz.sceneTypeId];
    EXPECT_EQ(outcomes.pass, ++passes);
    previous = view;
  }
  previous->FinishChoice();
  Advance(0.5);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(views[i]->node().active()) << names[i];
  EXPECT_EQ(outcomes.total(), 10);
}

// Two questions of the same view in a row: the first one's closing ends on
// its own (the view goes away after its fade), whatever the second one's
// Init did meanwhile; the second one's opening then shows it again. A
// picture view keeps showing, for the second question's picture.
TEST_F(QuestionViewTest, TheSameViewTwiceInARowClosesThenOpensAgain) {
  SetChoices({{"list", {"A", "B", "C", "D", "E", "F"}}});
  auto t = std::make_shared<engine::Texture>();
  t->width = 500;
  t->height = 256;
  t->rgba.assign(500u * 256u * 4u, 0xA0);
  vexilora::QuizImages::textures["q"] = t;

  struct Case {
    const char* name;
    QuizType type;
  };
  for (const Case c : {Case{"TypeChoice4View", QuizType::Choice4}, Case{"TypeBlankView", QuizType::Blank},
                       Case{"TypeOrderView", QuizType::Order}, Case{"TypeMulti4ImageView", QuizType::Multi4ImageMosaic}}) {
    SCOPED_TRACE(c.name);
    auto& view = Place<TypeBaseView>(c.name);
    Quiz quiz = MakeQuiz(c.type, "Q", "AB", "list");
    if (c.type == QuizType::Blank) quiz.choiceId = "c";
    if (c.type == QuizType::Order) quiz.answer = "A;B;C;D";
    quiz.questionImage = "q";
    const bool isPicture = vexilora::IsImageSceneType(quiz.sceneTypeId);
    const std::string panel = std::string(c.name) + "/Panel";

    view.Init(quiz, false);
    view.StartChoice(2);
    Advance(0.5);
    ASSERT_TRUE(Tap(PathOf(c.name, "PassButton")));

    view.FinishChoice();  // the next question is of the same kind:
    view.Init(quiz, false);
    Advance(0.5);  // its closing has ended
    EXPECT_EQ(view.node().active(), isPicture);
    EXPECT_FLOAT_EQ(Find(panel)->opacity(), 0.0f);
    if (isPicture) {
      EXPECT_TRUE(IsActive(std::string(c.name) + "/QuestionImage/Image"));
    }

    view.StartChoice(2);
    Advance(0.5);
    EXPECT_TRUE(view.node().active());
    EXPECT_FLOAT_EQ(Find(panel)->opacity(), 1.0f);
    ASSERT_TRUE(Tap(PathOf(c.name, "PassButton")));
    EXPECT_EQ(outcomes.pass, 2);

    view.FinishChoice();  // the last question: nothing follows
    Advance(0.5);
    EXPECT_FALSE(view.node().active());
    view.node().Destroy();
    Advance(0.1);
    outcomes = {};
  }
}

}  // namespace
}  // namespace questionviews
