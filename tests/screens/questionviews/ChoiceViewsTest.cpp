// The toggle question views: how many choices each level shows with and
// without the fewer-choices item, what is placed on them, and which taps
// answer right, wrong or pass.
#include <algorithm>
#include <set>

#include "engine/core/Components.h"
#include "engine/core/Random.h"
#include "game/play/TypeChoice4View.h"
#include "game/play/TypeMulti4ImageView.h"
#include "game/play/TypeMulti8ImageView.h"
#include "game/play/TypeMultiView.h"
#include "game/play/TypeYesNoView.h"
#include "game/quiz/QuizImages.h"
#include "tests/screens/questionviews/QuestionViewFixture.h"

namespace questionviews {
namespace {

using vexilora::Quiz;
using vexilora::QuizType;
using vexilora::TypeChoice4View;
using vexilora::TypeMulti4ImageView;
using vexilora::TypeMulti8ImageView;
using vexilora::TypeMultiView;
using vexilora::TypeToggleView;
using vexilora::TypeYesNoView;

// Ten labels, more than the four-choice view shows in these tests, so the level and the item
// decide the count and not the list's length.
const std::vector<std::string> kEight = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};

// Lists the labels on screen in toggle order, skipping hidden toggles, whose text does not count
// as shown.
std::vector<std::string> Shown(const TypeToggleView& view) {
  std::vector<std::string> out;
  for (int i = 0; i < static_cast<int>(view.toggleButtons().size()); ++i)
    if (view.IsToggleShown(i)) out.push_back(view.ToggleText(i));
  return out;
}

// Searches only the first GetShowButtonNum() toggles, so text on a toggle beyond them cannot
// match. Returns -1 when the label is not there.
int IndexOf(const TypeToggleView& view, const std::string& label) {
  for (int i = 0; i < view.GetShowButtonNum(); ++i)
    if (view.ToggleText(i) == label) return i;
  return -1;
}

class ChoiceViewsTest : public QuestionViewTest {
 protected:
  // Taps the toggle showing `label` (it must be shown).
  void TapChoice(const std::string& viewName, const TypeToggleView& view, const std::string& label) {
    const int i = IndexOf(view, label);
    // A failed ASSERT leaves only this helper; the calling test goes on, so its later checks may
    // fail as well.
    ASSERT_GE(i, 0) << label << " is not shown";
    // Toggle nodes are named from 1: index 0 is Toggle1.
    ASSERT_TRUE(Tap(PathOf(viewName, "Toggle" + std::to_string(i + 1)))) << label;
  }
};

TEST_F(ChoiceViewsTest, FourChoicesPerLevelWithAndWithoutFewerChoices) {
  SetChoices({{"list", kEight}, {"two", {"X", "Y"}}, {"noAnswer", {"P", "Q", "R", "S"}}});
  auto& view = Place<TypeChoice4View>("TypeChoice4View");
  // `minus` says whether the fewer-choices item is used, and `shown` is the number of choices
  // expected.
  struct Case { int level; bool minus; std::string list; std::string answer; int shown; };
  const Case cases[] = {
      {0, false, "list", "C", 3}, {0, true, "list", "C", 2}, {1, false, "list", "C", 3},
      {2, false, "list", "C", 4}, {2, true, "list", "C", 3}, {6, false, "list", "C", 4},
      {3, false, "two", "X", 2},  // never more than the list holds
      {3, false, "noAnswer", "Z", 4},  // the answer is added to a list without it
  };
  for (const auto& c : cases) {
    Ask(view, MakeQuiz(QuizType::Choice4, "Q", c.answer, c.list), c.level, c.minus);
    const auto shown = Shown(view);
    EXPECT_EQ(static_cast<int>(shown.size()), c.shown) << c.level << " " << c.minus << " " << c.list;
    // Exactly once, also for the list without the answer: Z joins P, Q, R and S, and four of these
    // five are shown, Z among them.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), c.answer), 1) << c.list;
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), shown.size()) << "no choice twice";
    // The one view serves every case, so each question is finished and given time to close before
    // the next is asked.
    view.FinishChoice();
    Advance(0.5);
    EXPECT_FALSE(view.node().active()) << "closed after the question";
  }
}

TEST_F(ChoiceViewsTest, FourChoicesRightWrongNothingAndPass) {
  SetChoices({{"list", kEight}});
  auto& view = Place<TypeChoice4View>("TypeChoice4View");
  const Quiz quiz = MakeQuiz(QuizType::Choice4, "Q", "C");

  Ask(view, quiz, 3);
  TapChoice("TypeChoice4View", view, "C");
  ASSERT_TRUE(Tap(PathOf("TypeChoice4View", "OkButton")));
  EXPECT_EQ(outcomes.win, 1);
  // The answered question takes no second answer.
  ASSERT_TRUE(Tap(PathOf("TypeChoice4View", "OkButton")));
  ASSERT_TRUE(Tap(PathOf("TypeChoice4View", "PassButton")));
  // One answer counted in total: the second OK and the pass were tapped but ignored.
  EXPECT_EQ(outcomes.total(), 1);
  view.FinishChoice();
  Advance(0.5);

  // One choice at a time: switching to a wrong one leaves only it on.
  Ask(view, quiz, 3);
  TapChoice("TypeChoice4View", view, "C");
  // Picks a shown label other than C: the second if C stands first, otherwise the first. The order
  // is not fixed, so the position of C has to be looked up.
  const std::string wrong = Shown(view)[IndexOf(view, "C") == 0 ? 1 : 0];
  TapChoice("TypeChoice4View", view, wrong);
  // Tapping the wrong choice must have switched C off without a tap on C itself.
  EXPECT_FALSE(view.IsToggleOn(IndexOf(view, "C")));
  ASSERT_TRUE(Tap(PathOf("TypeChoice4View", "OkButton")));
  EXPECT_EQ(outcomes.lose, 1);
  view.FinishChoice();
  Advance(0.5);

  // Clear switches the choice off again: OK then is wrong.
  Ask(view, quiz, 3);
  TapChoice("TypeChoice4View", view, "C");
  ASSERT_TRUE(Tap(PathOf("TypeChoice4View", "ClearButton")));
  EXPECT_FALSE(view.IsToggleOn(IndexOf(view, "C")));
  ASSERT_TRUE(Tap(PathOf("TypeChoice4View", "OkButton")));
  // The outcome counters are not reset between questions, so this is the second loss of the test.
  EXPECT_EQ(outcomes.lose, 2);
  view.FinishChoice();
  Advance(0.5);

  Ask(view, quiz, 3);
  ASSERT_TRUE(Tap(PathOf("TypeChoice4View", "PassButton")));
  EXPECT_EQ(outcomes.pass, 1);
  // One win, two losses and one pass: each of the four questions was counted once.
  EXPECT_EQ(outcomes.total(), 4);
}

TEST_F(ChoiceViewsTest, PassButtonGreyedWhenNoPassIsLeft) {
  SetChoices({{"list", kEight}});
  auto& view = Place<TypeChoice4View>("TypeChoice4View");
  // Init and StartChoice are called one by one here, so that the pass button can be disabled
  // before the choices open.
  view.Init(MakeQuiz(QuizType::Choice4, "Q", "C"), false);
  view.EnablePassButton(false);
  view.StartChoice(0);
  Advance(0.5);
  // A disabled button does not take the tap at all, unlike the pass tapped after an answer, which
  // is taken but has no effect.
  EXPECT_FALSE(Tap(PathOf("TypeChoice4View", "PassButton")));
  EXPECT_EQ(Find(PathOf("TypeChoice4View", "PassButton"))->button()->tint, TypeChoice4View::GetDisabledPassColor());
  EXPECT_EQ(outcomes.pass, 0);
  // Enabling works while the question is open; it need not be asked again.
  view.EnablePassButton(true);
  EXPECT_TRUE(Tap(PathOf("TypeChoice4View", "PassButton")));
  EXPECT_EQ(outcomes.pass, 1);
}

TEST_F(ChoiceViewsTest, QuestionWithoutItsChoiceListShowsNothingAndIsWrong) {
  SetChoices({{"list", kEight}});
  auto& view = Place<TypeChoice4View>("TypeChoice4View");
  Ask(view, MakeQuiz(QuizType::Choice4, "Q", "C", "missing"), 3);
  // With no list under that name not even the answer is offered, whereas a list that merely lacks
  // the answer has it added.
  EXPECT_EQ(view.GetShowButtonNum(), 0);
  EXPECT_TRUE(Shown(view).empty());
  ASSERT_TRUE(Tap(PathOf("TypeChoice4View", "OkButton")));
  // OK with nothing chosen is judged as a wrong answer, so the question can still be ended.
  EXPECT_EQ(outcomes.lose, 1);
}

TEST_F(ChoiceViewsTest, YesNoStatementAndWhichButtonIsRight) {
  SetChoices({{"list", {"赤", "青", "黄"}}});
  auto& view = Place<TypeYesNoView>("TypeYesNoView");
  // The text ends in an ordinary space, and the extension below begins with one. The assembled
  // statement must have full-width spaces in both places.
  Quiz quiz = MakeQuiz(QuizType::YesNo, "ひよりの色は ", "赤");
  quiz.questionExt = " である";

  int trueCount = 0;
  for (int i = 0; i < 400; ++i) {
    view.Init(quiz, false);
    const std::string text = view.GetQuestionText();
    const std::string& inserted = view.InsertedChoice();
    EXPECT_EQ(text, "ひよりの色は　" + inserted + "　である");
    // A statement counts as true exactly when the word put into it is the answer 赤.
    EXPECT_EQ(view.IsTrueQuestion(), inserted == "赤");
    trueCount += view.IsTrueQuestion();
  }
  // An even chance gives about 200 of 400, with a standard deviation of 10, so the bounds lie five
  // deviations out and chance failures are very rare. Drawing evenly from the three colours would
  // give about 133 and fail.
  EXPECT_GT(trueCount, 150);
  EXPECT_LT(trueCount, 250);

  // ○ is right for a true statement, × for a false one.
  for (bool wantTrue : {true, false}) {
    // Toggle1 is ○ and Toggle2 is ×; each is tried on a true and on a false statement.
    for (int button : {1, 2}) {
      // Whether the statement is true is random, so the question is asked again until the wanted
      // kind comes up. Each unwanted one is finished and closed first.
      for (;;) {
        Ask(view, quiz, 0);
        if (view.IsTrueQuestion() == wantTrue) break;
        view.FinishChoice();
        Advance(0.5);
      }
      ASSERT_TRUE(Tap(PathOf("TypeYesNoView", "Toggle" + std::to_string(button))));
      // Earlier rounds have already counted outcomes, so only the change made by this OK is
      // checked.
      Outcomes before = outcomes;
      ASSERT_TRUE(Tap(PathOf("TypeYesNoView", "OkButton")));
      // × on a false statement is right as well: false == (2 == 1) is true.
      const bool right = wantTrue == (button == 1);
      EXPECT_EQ(outcomes.win - before.win, right ? 1 : 0) << wantTrue << button;
      EXPECT_EQ(outcomes.lose - before.lose, right ? 0 : 1) << wantTrue << button;
      // The answer text is the right word itself, not ○ or ×, whichever statement was shown.
      EXPECT_EQ(view.GetAnswerText(), "赤");
      view.FinishChoice();
      Advance(0.5);
    }
  }
}

TEST_F(ChoiceViewsTest, MultiCountsPlacedAnswersAndChecks) {
  SetChoices({{"list", {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"}}});
  auto& view = Place<TypeMultiView>("TypeMultiView");
  struct Case { int level; bool minus; int shown; };
  // The counts follow both level and item: level 0 shows 4 choices, or 3 with the item; level 3
  // shows 8.
  for (const Case& c : {Case{0, false, 4}, Case{0, true, 3}, Case{1, false, 5}, Case{1, true, 3},
                        Case{2, false, 6}, Case{2, true, 4}, Case{3, false, 8}, Case{6, true, 6}}) {
    Ask(view, MakeQuiz(QuizType::Multi, "Q", "A;B;C"), c.level, c.minus);
    EXPECT_EQ(view.GetShowButtonNum(), c.shown) << c.level << c.minus;
    // Right answers fill at most half the choices, rounded down, and no more than the question
    // has: 5 shown place 2, 3 shown place 1, and 8 shown place min(4, 3) = 3.
    EXPECT_EQ(static_cast<int>(view.GetUseAnswerList().size()), std::min(c.shown / 2, 3)) << c.level << c.minus;
    view.FinishChoice();
    Advance(0.5);
  }

  // Level 0: two of A, B, C placed with two wrong choices.
  const Quiz quiz = MakeQuiz(QuizType::Multi, "Q", "A;B;C");
  Ask(view, quiz, 0);
  auto placed = view.GetUseAnswerList();
  ASSERT_EQ(placed.size(), 2u);
  auto shown = Shown(view);
  // A right answer that was not placed must not appear either, because a player who chose it would
  // be marked wrong for a correct choice.
  for (const auto& right : {std::string("A"), std::string("B"), std::string("C")}) {
    const bool isPlaced = std::find(placed.begin(), placed.end(), right) != placed.end();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), right), isPlaced ? 1 : 0) << right;
  }
  // Several toggles stay on together in this view, and the win below needs every placed answer on.
  for (const auto& p : placed) TapChoice("TypeMultiView", view, p);
  ASSERT_TRUE(Tap(PathOf("TypeMultiView", "OkButton")));
  EXPECT_EQ(outcomes.win, 1);
  view.FinishChoice();
  Advance(0.5);

  // Nothing on is wrong; a wrong choice on top of the right ones is wrong.
  Ask(view, quiz, 0);
  ASSERT_TRUE(Tap(PathOf("TypeMultiView", "OkButton")));
  EXPECT_EQ(outcomes.lose, 1);
  view.FinishChoice();
  Advance(0.5);
  Ask(view, quiz, 0);
  // Switches on all four choices, the two right ones and the two wrong ones.
  for (const auto& label : Shown(view)) TapChoice("TypeMultiView", view, label);
  ASSERT_TRUE(Tap(PathOf("TypeMultiView", "OkButton")));
  EXPECT_EQ(outcomes.lose, 2);
}

TEST_F(ChoiceViewsTest, MultiAnswerTextBracketsEachPlacedAnswer) {
  SetChoices({{"list", {"A B", "C", "x", "y", "z"}}});
  auto& view = Place<TypeMultiView>("TypeMultiView");
  Ask(view, MakeQuiz(QuizType::Multi, "Q", "A B;C"), 0);
  const auto& placed = view.GetUseAnswerList();
  // Level 0 shows four choices, half of them right, so both answers are placed and the text must
  // name both.
  ASSERT_EQ(placed.size(), 2u);
  // The placed order is not fixed, so the expected text follows it. The space inside "A B" becomes
  // full-width in the answer text.
  EXPECT_EQ(view.GetAnswerText(), placed[0] == "C" ? "「C」「A　B」" : "「A　B」「C」");
}

TEST_F(ChoiceViewsTest, PictureViewsCountsAndPlaceEveryRightAnswer) {
  SetChoices({{"members", {"ひより", "しずく", "ななせ", "あおい", "りんか", "X", "Y", "Z", "W"}}});
  auto& four = Place<TypeMulti4ImageView>("TypeMulti4ImageView");
  auto& eight = Place<TypeMulti8ImageView>("TypeMulti8ImageView");
  // Both views' choices start at one height under the picture; in the
  // two-column grid a lone last choice stands in the middle of its row.
  const float firstRowTop = Find(PathOf("TypeMulti4ImageView", "Toggle1"))->CanvasRect().y;
  EXPECT_FLOAT_EQ(Find(PathOf("TypeMulti8ImageView", "Toggle1"))->CanvasRect().y, firstRowTop);
  // Checks the centre of each shown choice: even indexes at 375 - 168 = 207, odd ones at 543. With
  // five shown, index 4 is last and without a partner, so it belongs at 375.
  const auto expectGrid = [this](const std::string& view, const vexilora::TypeToggleView& v, const std::string& why) {
    const int shown = v.GetShowButtonNum();
    for (int i = 0; i < shown; ++i) {
      const float x = Find(PathOf(view, "Toggle" + std::to_string(i + 1)))->CanvasRect().Centre().x;
      const bool lone = i == shown - 1 && shown % 2 == 1;
      EXPECT_FLOAT_EQ(x, lone ? 375.0f : i % 2 == 0 ? 375.0f - 168.0f : 375.0f + 168.0f) << why << " choice " << i;
    }
  };
  struct Case { int level; bool minus; int eightShown; };
  // The same level and item are put to both views: the four-picture view must stay at 4 choices
  // throughout, while the other's count changes.
  for (const Case& c : {Case{0, false, 4}, Case{0, true, 3}, Case{1, true, 3}, Case{2, false, 5},
                        Case{3, false, 5}, Case{3, true, 5}, Case{4, true, 4}, Case{6, false, 5}}) {
    Ask(four, MakeQuiz(QuizType::Multi4ImageMosaic, "Q", "ひより;しずく;ななせ", "members"), c.level, c.minus);
    EXPECT_EQ(four.GetShowButtonNum(), 4) << c.level << c.minus;
    // Three of four choices are right here, so the half limit of TypeMultiView does not hold for
    // this view.
    EXPECT_EQ(four.GetUseAnswerList().size(), 3u) << "every right answer is placed";
    four.FinishChoice();
    Ask(eight, MakeQuiz(QuizType::Multi8ImageMosaic, "Q", "ひより", "members"), c.level, c.minus);
    EXPECT_EQ(eight.GetShowButtonNum(), c.eightShown) << c.level << c.minus;
    EXPECT_EQ(eight.GetUseAnswerList(), std::vector<std::string>{"ひより"});
    expectGrid("TypeMulti8ImageView", eight, std::to_string(c.eightShown) + " shown");
    eight.FinishChoice();
    Advance(0.5);
  }
  // Five pictures and six right answers: four of them are placed.
  Ask(eight, MakeQuiz(QuizType::Multi8ImageMosaic, "Q", "ひより;しずく;ななせ;あおい;りんか;X", "members"), 3);
  EXPECT_EQ(eight.GetShowButtonNum(), 5);
  // Four of five, so one place is still left for a wrong choice although six answers are right.
  EXPECT_EQ(eight.GetUseAnswerList().size(), 4u);
  eight.FinishChoice();
  Advance(0.5);
  // A four-picture question with a short list shows what the list holds.
  SetChoices({{"members", {"ひより", "しずく", "ななせ"}}});
  Ask(four, MakeQuiz(QuizType::Multi4ImageMosaic, "Q", "ひより", "members"), 3);
  EXPECT_EQ(four.GetShowButtonNum(), 3);
  // With three shown, the third choice has no partner and moves to the middle.
  expectGrid("TypeMulti4ImageView", four, "a short list");
  four.FinishChoice();
  Advance(0.5);
  // The same view with four again: the third choice is back in its column.
  SetChoices({{"members", {"ひより", "しずく", "ななせ", "あおい"}}});
  Ask(four, MakeQuiz(QuizType::Multi4ImageMosaic, "Q", "ひより", "members"), 3);
  EXPECT_EQ(four.GetShowButtonNum(), 4);
  // The view was just laid out for three, so the centred third toggle has to be moved back to 207
  // when a fourth joins it.
  expectGrid("TypeMulti4ImageView", four, "four");
}

TEST_F(ChoiceViewsTest, PictureViewShowsTheQuestionPictureAndRevealsTheAnswer) {
  // Builds a texture in memory, with four bytes per pixel and every byte the same, so no image
  // file is needed.
  auto picture = [](int w, int h) {
    auto t = std::make_shared<engine::Texture>();
    t->width = w;
    t->height = h;
    // The cast comes first so that the whole product is computed in std::size_t: 500 * 256 * 4 =
    // 512,000 bytes.
    t->rgba.assign(static_cast<std::size_t>(w) * h * 4, 0x90);
    return engine::TextureHandle(t);
  };
  // The keys are the names that questionImage and answerImage carry below, which is how the view
  // finds its pictures.
  vexilora::QuizImages::textures["q1"] = picture(500, 256);
  vexilora::QuizImages::textures["a1"] = picture(500, 256);
  SetChoices({{"members", {"ひより", "しずく", "ななせ", "あおい", "りんか"}}});
  auto& view = Place<TypeMulti4ImageView>("TypeMulti4ImageView");
  const std::string imagePath = "TypeMulti4ImageView/QuestionImage/Image";

  // Bars: the picture is on screen from Init on, before the choices open.
  Quiz quiz = MakeQuiz(QuizType::Multi4ImageBarVMask, "この人は誰？", "しずく", "members");
  quiz.questionImage = "q1";
  // Init without StartChoice holds the view in the stage where the picture shows but the choices
  // are still closed.
  view.Init(quiz, false);
  Advance(0.1);
  EXPECT_TRUE(IsActive(imagePath));
  EXPECT_EQ(Find(imagePath)->image()->material, "BarVMask");
  EXPECT_EQ(Find(imagePath)->image()->texture, vexilora::QuizImages::textures["q1"]);
  EXPECT_FALSE(Tap("TypeMulti4ImageView/Panel/Toggle1")) << "the choices open with StartChoice";
  view.StartChoice(4);
  Advance(0.5);
  view.UpdateImage(10.0f, 5.0f);
  // The position is a computed float, so it is compared within a small tolerance.
  EXPECT_NEAR(Find(imagePath)->image()->GetFloat("_Position"), 1.0f, 1e-4);
  TapChoice("TypeMulti4ImageView", view, "しずく");
  ASSERT_TRUE(Tap(PathOf("TypeMulti4ImageView", "OkButton")));
  EXPECT_EQ(outcomes.win, 1);
  // An empty material means the image is drawn without the bar mask.
  EXPECT_EQ(Find(imagePath)->image()->material, "") << "the whole picture after the answer";

  // Two photos: the answer picture replaces the question picture, also on a
  // pass; the next question's picture shows while the last one closes.
  quiz.typeId = static_cast<int>(QuizType::Multi4Image2Photo);
  quiz.answerImage = "a1";
  view.FinishChoice();
  // Init follows FinishChoice with no time between, so the view is taken up again while it is
  // still closing.
  view.Init(quiz, false);
  // Half a second is enough for a finished view to close, so a closing left running would have
  // hidden the picture by the check below.
  Advance(0.5);
  EXPECT_TRUE(IsActive(imagePath)) << "a picture question right after another keeps its view";
  EXPECT_EQ(Find(imagePath)->image()->texture, vexilora::QuizImages::textures["q1"]);
  view.StartChoice(4);
  Advance(0.5);
  ASSERT_TRUE(Tap(PathOf("TypeMulti4ImageView", "PassButton")));
  EXPECT_EQ(outcomes.pass, 1);
  // The answer is revealed on a pass too, not only after OK.
  EXPECT_EQ(Find(imagePath)->image()->texture, vexilora::QuizImages::textures["a1"]);
}

}  // namespace
}  // namespace questionviews
