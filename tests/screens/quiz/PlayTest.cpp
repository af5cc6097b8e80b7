// A play of ten questions on the real quiz screen: right, wrong, timed out
// and passed answers with the points, texts and pictures that follow, the
// finished play's unlocks and the opening of "Score".
#include "game/foundation/AppManager.h"
#include "game/foundation/LocalStorage.h"
#include "game/play/OnScreenKeyboard.h"
#include "tests/screens/quiz/QuizScreenTest.h"

namespace quizscreen {
namespace {

using vexilora::AnswerScreen;
using vexilora::LocalStorage;
using vexilora::QuizViewController;

class PlayTest : public QuizScreenTest {};

// After the ten questions the running total reads 7, 16, 14, 16, 14, 14, 21, 30, 39 and 50. Two
// lives are lost on the way, so the play ends with one left and the game-over screen does not cut
// in.
TEST_F(PlayTest, AWholePlayOfRightWrongTimedOutAndPassedAnswers) {
  // At user level 1 the final points stay the plain sum of 50. The play at user level 5 further
  // down shows a raise.
  User().levelId = 1;
  const int playCount = User().playCount;
  StartPlay(0);
  EXPECT_EQ(TextOf("QuizBar/StepText"), "1 / 10");
  EXPECT_EQ(TextOf("QuizBar/LifeText"), "3 / 3");
  EXPECT_EQ(TextOf("QuizBar/PassText"), "3 / 3");
  EXPECT_EQ(TextOf("TimerBar/TimeText"), "10.00sec");
  // The text waits a second, then runs letter by letter.
  Advance(0.9);
  // Nothing shows after 0.9 s, the first letters after 1.1 s and the full line after 2.1 s. The
  // middle check therefore wants text that is neither empty nor complete.
  EXPECT_EQ(TextOf("QuestionCard/QuestionText"), "");
  Advance(0.2);
  EXPECT_FALSE(TextOf("QuestionCard/QuestionText").empty());
  EXPECT_NE(TextOf("QuestionCard/QuestionText"), "ひよりのメンバーカラーは何色？");
  Advance(1.0);
  EXPECT_EQ(TextOf("QuestionCard/QuestionText"), "ひよりのメンバーカラーは何色？");

  // 1: right and fast: 2 + 5 excellent.
  AnswerChoice(true);
  EXPECT_EQ(SpriteOf("AnswerScreen/WinLostImage"), "answerScreen/seikai001");
  EXPECT_FALSE(IsActive("AnswerScreen/ComboPointImage"));
  EXPECT_EQ(SpriteOf("AnswerScreen/AdditionalPointImage"), "answerScreen/seikai_excellent");
  EXPECT_EQ(SpriteOf("AnswerScreen/PointImage"), "answerScreen/points/07pt");
  EXPECT_EQ(TextOf("AnswerScreen/Panel/AnswerText"), "ピンク");
  EXPECT_EQ(Played("sounds/correct"), 1);
  Next();
  EXPECT_EQ(TextOf("QuizHeader/Points/PointText"), "7");
  // A single right answer still reads as combo 0. The header shows a number from the second right
  // answer in a row, so the next value seen is 2.
  EXPECT_EQ(TextOf("QuizHeader/Combo/ComboText"), "0");
  EXPECT_EQ(TextOf("QuizBar/StepText"), "2 / 10");

  // 2: right again: the combo badge 02 and 2 + 5 + 2.
  AnswerChoice(true);
  EXPECT_TRUE(IsActive("AnswerScreen/ComboPointImage"));
  EXPECT_EQ(SpriteOf("AnswerScreen/ComboPointImage"), "answerScreen/seikai_combo02");
  EXPECT_EQ(SpriteOf("AnswerScreen/PointImage"), "answerScreen/points/09pt");
  Next();
  EXPECT_EQ(TextOf("QuizHeader/Points/PointText"), "16");
  EXPECT_EQ(TextOf("QuizHeader/Combo/ComboText"), "2");
  EXPECT_EQ(TextOf("QuizHeader/Excellent/ExcellentText"), "2");

  // 3: wrong: a life and 2 points.
  AnswerChoice(false);
  EXPECT_EQ(SpriteOf("AnswerScreen/WinLostImage"), "answerScreen/huseikai001");
  EXPECT_FALSE(IsActive("AnswerScreen/PointImage"));
  EXPECT_FALSE(IsActive("AnswerScreen/AdditionalPointImage"));
  EXPECT_EQ(TextOf("QuizBar/LifeText"), "2 / 3");
  EXPECT_EQ(SpriteOf("QuizBar/LifesView/Life3"), "quiz/life_empty");
  EXPECT_EQ(Played("sounds/wrong"), 1);
  Next();
  EXPECT_EQ(TextOf("QuizHeader/Points/PointText"), "14");
  EXPECT_EQ(TextOf("QuizHeader/Combo/ComboText"), "0");

  // 4: right but slow (less than two thirds of the time left): good, 2 points.
  WaitChoosing();
  Advance(4.0);
  // WaitChoosing has already let 0.4 s run, so about 5.6 of the 10 s are left, a share near 0.56.
  // answeredTime follows the running timer and can be read before OK is tapped.
  EXPECT_LT(Controller()->answeredTime, 2.0f / 3.0f);
  ASSERT_TRUE(Tap(ChoiceToggle(true)));
  ASSERT_TRUE(Tap(Part("OkButton")));
  WaitAnswerScreen();
  EXPECT_EQ(SpriteOf("AnswerScreen/AdditionalPointImage"), "answerScreen/seikai_good");
  // The wrong answer before this one broke the run, so no combo points are added, and a good
  // answer brings no extra: the bare 2 remain.
  EXPECT_EQ(SpriteOf("AnswerScreen/PointImage"), "answerScreen/points/02pt");
  Next();

  // 5: the time runs out: wrong, and the timer shows 0.
  TimeOut();
  EXPECT_EQ(TextOf("TimerBar/TimeText"), "0.00sec");
  EXPECT_EQ(SpriteOf("AnswerScreen/WinLostImage"), "answerScreen/huseikai001");
  EXPECT_EQ(TextOf("QuizBar/LifeText"), "1 / 3");
  // An OK after the time-out scores nothing more.
  Tap(Part("OkButton"));
  Advance(0.1);
  // The late tap's own result is not asserted, only that the counts stand still: questions 3 and 5
  // wrong, questions 1, 2 and 4 right.
  EXPECT_EQ(Entity().wrongCount, 2);
  EXPECT_EQ(Entity().correctCount, 3);
  Next();

  // 6: passed: neither stamp nor points, only the answer.
  PassQuestion();
  EXPECT_FALSE(IsActive("AnswerScreen/WinLostImage"));
  EXPECT_FALSE(IsActive("AnswerScreen/PointImage"));
  EXPECT_EQ(TextOf("AnswerScreen/Panel/AnswerText"), "ピンク");
  EXPECT_EQ(TextOf("QuizBar/PassText"), "2 / 3");
  Next();
  // 16 before the time-out less its 2 points gives 14, and the pass takes nothing away.
  EXPECT_EQ(TextOf("QuizHeader/Points/PointText"), "14");

  // 7 … 10: right in a row: 7, 9, 9, 11.
  for (int step = 7; step <= 10; ++step) {
    EXPECT_EQ(TextOf("QuizBar/StepText"), std::to_string(step) + " / 10");
    AnswerChoice(true);
    // The tenth Next is held back so that the last answer screen can be checked first. It also
    // shows that "Score" opens on that tap and not with the last answer.
    if (step < 10) Next();
  }
  EXPECT_EQ(SpriteOf("AnswerScreen/ComboPointImage"), "answerScreen/seikai_combo04");
  // 2 for the right answer, 5 for excellent and 4 for the fourth in a row. The run began again at
  // question 7.
  EXPECT_EQ(SpriteOf("AnswerScreen/PointImage"), "answerScreen/points/11pt");
  EXPECT_EQ(Scene(), "Quiz");
  Next();

  EXPECT_EQ(Scene(), "Score");
  const auto& e = Entity();
  EXPECT_EQ(e.pointNum, 50);
  EXPECT_EQ(e.correctCount, 7);
  EXPECT_EQ(e.wrongCount, 2);
  EXPECT_EQ(e.passCount, 1);
  // One less than the right answers, because the slow fourth one was only good. With seven right
  // out of ten the doubling of a perfect play does not apply either.
  EXPECT_EQ(e.excellentCount, 6);
  EXPECT_EQ(e.maxComboCount, 4);
  EXPECT_EQ(vexilora::PlayModel::bonus.pointNum, 50);
  EXPECT_EQ(vexilora::PlayModel::bonus.expNum, 33);
  // Measured against the count taken before the play, so the check does not depend on where the
  // user starts.
  EXPECT_EQ(User().playCount, playCount + 1);
  EXPECT_EQ(LocalStorage().Load(LocalStorage::UnlockedLevelId), "1");
  EXPECT_TRUE(vexilora::AppManager::IsPrevSceneName("Quiz"));
}

// The run goes from 1 to 10 and its bonus grows by 2 at each even length: none at one, 2 at two
// and three, 4 at four and five, up to 10 at ten.
TEST_F(PlayTest, TheUserLevelRaisesTheFinalPointsAndAPerfectPlayDoublesThem) {
  User().levelId = 5;
  StartPlay(3);
  for (int step = 1; step <= 10; ++step) {
    AnswerChoice(true);
    Next();
  }
  ASSERT_EQ(Scene(), "Score");
  // 15 + 17 + 17 + 19 + 19 + 21 + 21 + 23 + 23 + 25 (all excellent) = 200;
  // raised by 5 % to 210, doubled for ten right answers.
  EXPECT_EQ(Entity().bonusBasePoint, 210);
  // bonusBasePoint keeps the value after the raise and before the doubling; pointNum holds the end
  // result.
  EXPECT_EQ(Entity().pointNum, 420);
}

// One row of the table: the level played, the unlocked level stored beforehand, and what storage
// must hold under both keys afterwards. The stored values are text because LocalStorage saves and
// loads text.
struct UnlockCase {
  int playLevel;
  const char* stored;  // nullptr: nothing stored
  const char* level;
  const char* week;
};

class UnlockTest : public QuizScreenTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockTest, AFinishedPlayUnlocksTheNextLevel) {
  const UnlockCase c = GetParam();
  LocalStorage storage;
  if (c.stored) storage.Save(LocalStorage::UnlockedLevelId, c.stored);
  StartPlay(c.playLevel);
  // Two wrong answers first: the unlock does not ask for right answers.
  for (int step = 1; step <= 10; ++step) {
    // Two wrong answers leave one of three lives. A third would open the game-over screen, and
    // Next alone would no longer lead to "Score".
    if (step <= 2)
      AnswerChoice(false);
    else
      AnswerChoice(true);
    Next();
  }
  ASSERT_EQ(Scene(), "Score");
  EXPECT_EQ(storage.Load(LocalStorage::UnlockedLevelId), c.level);
  EXPECT_EQ(storage.Load(LocalStorage::UnlockedWeekChallenge), c.week);
}

// The stored level only moves up: finishing 2 with 5 unlocked keeps 5, while finishing 3 with 3
// unlocked gives 4.
INSTANTIATE_TEST_SUITE_P(Levels, UnlockTest,
                         ::testing::Values(UnlockCase{0, nullptr, "1", ""},   // first play
                                           UnlockCase{2, "5", "5", ""},       // below the unlocked level
                                           UnlockCase{3, "3", "4", "1"},      // opens the weekly challenge
                                           UnlockCase{2, "2", "3", ""},       // level 3 does not open it
                                           UnlockCase{6, "4", "4", ""}));     // the weekly challenge unlocks nothing

TEST_F(PlayTest, AnswerTimesByViewLevelAndItem) {
  using T = vexilora::QuizSceneType;
  auto time = [](T type, int level, bool plus) {
    return QuizViewController::ChoiceLimitTime(static_cast<int>(type), level, plus);
  };
  // Seconds of every view at the normal levels and at the super-hard 3, 5, 6.
  struct Times { T type; float normal, superHard; };
  const Times table[] = {{T::Choice4, 10, 7}, {T::YesNo, 10, 7},       {T::Blank, 20, 15},
                         {T::TextInput, 20, 15}, {T::Order, 15, 10},   {T::Multi, 15, 10},
                         {T::Multi4Image, 15, 10}, {T::Multi8Image, 15, 10}};
  for (const Times& t : table) {
    for (int level = 0; level < 7; ++level) {
      const bool superHard = level == 3 || level == 5 || level == 6;
      const float seconds = superHard ? t.superHard : t.normal;
      EXPECT_EQ(time(t.type, level, false), seconds) << static_cast<int>(t.type) << " level " << level;
      // Plus time adds the same 5 s at every level: a blank at level 5 has 15 s, or 20 s with it.
      // All values are small whole numbers, so comparing floats exactly is fine.
      EXPECT_EQ(time(t.type, level, true), seconds + 5.0f) << static_cast<int>(t.type) << " level " << level;
    }
  }
  EXPECT_EQ(QuizViewController::TimeText(7.25f), "7.25sec");
}

TEST_F(PlayTest, AnAnswerExactlyAtTheExcellentThresholdIsOnlyGood) {
  // The share of time left must exceed the threshold: 1/2 for a blank,
  // 2/3 for four choices.
  struct Case { QuizType type; float left; int excellent; };
  const Case cases[] = {{QuizType::Blank, 0.5f, 0},           {QuizType::Blank, 0.51f, 1},
                        {QuizType::Choice4, 2.0f / 3.0f, 0}, {QuizType::Choice4, 0.67f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " at " + std::to_string(c.left));
    // Each case begins a new play, which sets the counts back, so one win must read as exactly 1.
    StartPlay(0, c.type);
    WaitChoosing();
    // Set after WaitChoosing and with no Advance before OnDidWin, so the running timer cannot
    // overwrite the share.
    Controller()->answeredTime = c.left;
    Controller()->OnDidWin();
    EXPECT_EQ(Entity().correctCount, 1);
    EXPECT_EQ(Entity().excellentCount, c.excellent);
  }
}

TEST_F(PlayTest, TheTimerBarFollowsTheExcellentThresholdOfTheQuizType) {
  // Must be set before StartPlay, since the limit shows as soon as the screen opens: 20 s for a
  // blank at level 0 plus 5 s.
  vexilora::PlayModel::isPlusTime = true;
  StartPlay(0, QuizType::Blank);
  EXPECT_TRUE(IsActive("TimerBar/TimeLimitFill2"));
  EXPECT_FALSE(IsActive("TimerBar/TimeLimitFill"));
  EXPECT_EQ(TextOf("TimerBar/TimeText"), "25.00sec");
  WaitChoosing();
  Advance(5.0);
  auto* fill = Find("TimerBar/TimeLimitFill2")->fillBar();
  // The 5.4 s are the 5.0 above plus the 0.4 inside WaitChoosing. That gives 0.784, and the
  // tolerance of 0.05 stands for 1.25 s.
  EXPECT_NEAR(fill->amount(), (25.0f - 5.4f) / 25.0f, 0.05f);
  // The flag is static and StartPlay leaves it alone, so without this line it would carry over
  // into later tests of the same process.
  vexilora::PlayModel::isPlusTime = false;
}

TEST_F(PlayTest, ATimeOutOnATypedAnswerClosesTheKeyboardAndCountsAsWrong) {
  StartPlay(0, QuizType::TextInput);
  WaitChoosing();
  ASSERT_NE(engine::SceneManager::Canvas().FindBehaviourInChildren<vexilora::OnScreenKeyboard>(), nullptr);
  // A typed answer has 20 s at level 0, so waiting up to 25 s lets the timer run out with nothing
  // typed.
  ASSERT_TRUE(RunUntil([] { return Answer()->IsOpen(); }, 25.0));
  Advance(0.5);
  EXPECT_EQ(Entity().wrongCount, 1);
  EXPECT_EQ(Entity().lifeNum, 2);
  EXPECT_EQ(SpriteOf("AnswerScreen/WinLostImage"), "answerScreen/huseikai001");
  EXPECT_EQ(engine::SceneManager::Canvas().FindBehaviourInChildren<vexilora::OnScreenKeyboard>(), nullptr);
  EXPECT_EQ(TextOf("AnswerScreen/Panel/AnswerText"), "はじまりのステージ");
}

TEST_F(PlayTest, TopLeavesThePlayWithoutScoring) {
  StartPlay(0);
  AnswerChoice(true);
  ASSERT_TRUE(Tap("AnswerScreen/Panel/TopButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "Top");
  // The right answer had earned points, but they reach the bonus only when a play is finished.
  EXPECT_EQ(vexilora::PlayModel::bonus.pointNum, 0);
  EXPECT_EQ(LocalStorage().Load(LocalStorage::UnlockedLevelId), "");
}

TEST_F(PlayTest, TwoQuickTapsOnNextCountOnce) {
  StartPlay(0);
  AnswerChoice(true);
  ASSERT_TRUE(Tap("AnswerScreen/Panel/NextButton"));
  // No time passes between the two taps. The second may be refused, so its result is left
  // unchecked and only the single step forward counts.
  Tap("AnswerScreen/Panel/NextButton");
  Advance(0.5);
  // CurrentStepId counts from 0, so 1 is the second question, which the bar shows as 2 / 10.
  EXPECT_EQ(Controller()->CurrentStepId(), 1);
  EXPECT_EQ(TextOf("QuizBar/StepText"), "2 / 10");
}

TEST_F(PlayTest, WithoutADrawnPlayTheScreenGoesBackToTheTop) {
  // Opens the scene without StartPlay, so this test loads no catalogue and draws no questions.
  Load("Quiz");
  Advance(0.1);
  EXPECT_EQ(Scene(), "Top");
}

}  // namespace
}  // namespace quizscreen
