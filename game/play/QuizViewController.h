#pragma once

#include <array>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Scheduler.h"
#include "engine/media/AudioSource.h"
#include "game/play/PlayModel.h"
#include "game/progression/UserModel.h"
#include "game/quiz/Quiz.h"
#include "game/quiz/QuizType.h"
#include "game/server/NetworUtils.h"
#include "game/ui/AppLog.h"

namespace engine {
class FillBar;
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class AnswerScreen;
class GameOverScreen;
class LifesView;
class QuizHeader;
class TextAnim;
class TypeBaseView;

// The "Quiz" screen: the ten questions of one play. For each question it
// takes the next drawn quiz, shows its text letter by letter in the view of
// its kind, runs the answer timer, scores the outcome through the play
// session and shows the answer screen; after a lost last life the game-over
// screen. After the tenth question it finishes the play, unlocks the next
// level and opens "Score". The top button leaves for "Top", giving up on the
// game-over screen for "Level", and coming back from the background (unless
// the game-over screen is up) ends the play with a notice and leaves for
// "Top".
//
// Layout parts (props may name other paths): "QuizBar/StepText",
// "QuizBar/LifeText", "QuizBar/PassText", "QuizBar/LifesView",
// "QuizHeader", "TimerBar/TimeLimitFill", "TimerBar/TimeLimitFill2",
// "TimerBar/TimeText", "QuestionCard/QuestionText" (TextAnim), the eight
// views by their class names ("TypeChoice4View" …), "AnswerScreen",
// "GameOverScreen". Clips: props "questionClip", "correctClip",
// "wrongClip", "gameoverClip", "continueClip"; prop
// "startOverlayDelayTime" (seconds, 0.25).
class QuizViewController : public engine::Behaviour {
 public:
  static constexpr std::array<int, QUIZ_SCENE_TYPE_NUM> CHOICE_LIMIT_TIME = {10, 10, 20, 20, 15, 15, 15, 15};
  static constexpr std::array<int, QUIZ_SCENE_TYPE_NUM> CHOICE_LIMIT_TIME_SUPER_HARD = {7,  7,  15, 15,
                                                                                      10, 10, 10, 10};
  static constexpr int PLUS_TIME_SECONDS = 5;
  static constexpr double QUESTION_TEXT_DELAY = 1.0;
  static constexpr const char* REPORT_THANKS = "間違い報告ありがとうございました！";
  static constexpr const char* INTERRUPTED_MESSAGE = "ゲームが中断されたのでトップに戻ります。";
  static constexpr const char* VIEW_NAMES[QUIZ_SCENE_TYPE_NUM] = {
      "TypeChoice4View", "TypeYesNoView",     "TypeBlankView",       "TypeTextInputView",
      "TypeOrderView",   "TypeMultiView",     "TypeMulti4ImageView", "TypeMulti8ImageView",
  };

  // The answer time of a question of view `sceneTypeId` at `playLevel`.
  static float ChoiceLimitTime(int sceneTypeId, int playLevel, bool isPlusTime);
  static bool IsSuperHardLevel(int playLevel) { return playLevel == 3 || playLevel == 5 || playLevel == 6; }
  // "7.25sec".
  static std::string TimeText(float seconds);
  // The unlock after a finished play of `playLevel`.
  static void UnlockNextQuizLevel(int playLevel);

  void OnLoad() override;
  void OnStart() override;
  void OnFrame(double dt) override;
  void OnPause(bool paused) override;

  void StartQuiz();
  void OnQuestionTextFinished();
  void OnDidWin();
  void OnDidLose();
  void OnDidPass();

  void DidTapNext();
  void DidTapTop();
  void DidTapReport();
  void DidTapContinue();
  void DidTapRetry();
  void FinishPlay();

  void UpdatePassText();
  void UpdateLifeText();
  void UpdateTimer(float fraction, float seconds);

  // State of the question on screen.
  const Quiz& quiz() const { return mQuiz; }
  int CurrentStepId() const { return mCurrentStepId; }
  float ChoiceLimitTime() const { return mChoiceLimitTime; }
  float CurrentChoiceTime() const { return mCurrentChoiceTime; }
  bool IsTimerRunning() const { return mTimerRunning; }
  bool IsInGameoverScreen() const { return isInGameoverScreen; }
  TypeBaseView* CurrentView() const;
  TypeBaseView* View(int sceneTypeId) const;

  float answeredTime = 1.0f;
  float startOverlayDelayTime = 0.25f;
  bool isInGameoverScreen = false;

  engine::Node* canvas = nullptr;
  engine::Text* stepText = nullptr;
  engine::Text* passText = nullptr;
  engine::Text* lifeText = nullptr;
  LifesView* lifesView = nullptr;
  TextAnim* questionText = nullptr;
  engine::FillBar* timeLimitFillImage = nullptr;
  engine::FillBar* timeLimitFillImage2 = nullptr;
  engine::Text* timeText = nullptr;
  std::array<TypeBaseView*, QUIZ_SCENE_TYPE_NUM> sceneTypeViews{};
  AnswerScreen* answerScreen = nullptr;
  GameOverScreen* gameOverScreen = nullptr;
  QuizHeader* quizHeader = nullptr;
  engine::AudioClip questionClip;
  engine::AudioClip correctClip;
  engine::AudioClip wrongClip;
  engine::AudioClip gameoverClip;
  engine::AudioClip continueClip;

  PlayModel playModel;
  UserModel userModel;
  NetworUtils networkUtils;
  AppLog appLog;

 private:
  void StopTimer() { mTimerRunning = false; }
  // Begins handling an outcome: false when the question was already scored.
  bool BeginOutcome();
  bool IsImageQuiz() const { return IsImageSceneType(mQuiz.sceneTypeId); }
  void RevealAnswerImage();
  // Opens the answer screen now, or after the picture delay for a picture quiz.
  void OpenAnswerScreen();

  Quiz mQuiz;
  int mStepNum = PlayModel::QUIZ_STEP_NUM;
  int mCurrentStepId = 0;
  float mChoiceLimitTime = 0.0f;
  float mCurrentChoiceTime = 0.0f;
  bool mTimerRunning = false;
  bool mAnswered = true;     // the question on screen has been scored
  bool mAwaitingNext = false;  // the answer screen waits for its next tap
  bool mAbandoned = false;   // the play ended by leaving or by an interruption
  bool mFinished = false;
  int mQuestionSerial = 0;
  engine::TimerHandle mTextDelay;
  engine::Node* mTimeLimitFillNode = nullptr;
  engine::Node* mTimeLimitFill2Node = nullptr;
  bool mInterruptShown = false;
};

}  // namespace vexilora
