/*
 * Runs one play of the quiz from the first question to the results screen. StartQuiz fetches a
 * question and prepares its view; the question text then plays, and its end starts the choice and
 * the clock. A view's callback or the clock running out ends the question through BeginOutcome,
 * which lets a single outcome through to the shared play session and the answer screen. The next
 * button there leads to another question, to FinishPlay or, with no lives left, to the game-over
 * screen. Delayed steps check mQuestionSerial and mAbandoned, so leftovers of an earlier question
 * do nothing.
 */
#include "game/play/QuizViewController.h"

#include <cstdio>
#include <stdexcept>

#include "engine/core/Components.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/common/SoundManager.h"
#include "game/common/ViewHelpers.h"
#include "game/foundation/AppManager.h"
#include "game/foundation/RecordTransaction.h"
#include "game/play/AnswerScreen.h"
#include "game/play/GameOverScreen.h"
#include "game/play/LifesView.h"
#include "game/play/QuizHeader.h"
#include "game/play/TextAnim.h"
#include "game/play/TypeBaseView.h"
#include "game/play/TypeMultiImageView.h"
#include "game/play/TypeTextInputView.h"
#include "game/progression/LevelViewController.h"
#include "game/quiz/QuizModel.h"
#include "game/server/Endpoints.h"
#include "game/server/ResponseRecords.h"
#include "game/ui/DialogParts.h"
#include "game/ui/Popup.h"

namespace vexilora {

// --- rules ---

float QuizViewController::ChoiceLimitTime(int sceneTypeId, int playLevel, bool isPlusTime) {
  // An unknown scene type uses entry 0 of the time tables instead of reading past their ends.
  const int index = sceneTypeId >= 0 && sceneTypeId < QUIZ_SCENE_TYPE_NUM ? sceneTypeId : 0;
  float seconds = static_cast<float>(IsSuperHardLevel(playLevel) ? CHOICE_LIMIT_TIME_SUPER_HARD[index]
                                                                 : CHOICE_LIMIT_TIME[index]);
  if (isPlusTime) seconds += PLUS_TIME_SECONDS;
  return seconds;
}

std::string QuizViewController::TimeText(float seconds) {
  char text[32];
  // Two decimals, so 7.5 seconds reads "7.50sec"; snprintf cuts the text at the buffer's size
  // rather than overrunning it.
  std::snprintf(text, sizeof text, "%.2fsec", static_cast<double>(seconds));
  return text;
}

void QuizViewController::UnlockNextQuizLevel(int playLevel) { LevelViewController::UnlockNextQuizLevel(playLevel); }

// --- screen load and start ---

void QuizViewController::OnLoad() {
  canvas = &node();
  engine::Node& root = node();
  QuizModel::Init();

  stepText = views::TextAt(root, views::Prop(props(), "stepText", "QuizBar/StepText"));
  passText = views::TextAt(root, views::Prop(props(), "passText", "QuizBar/PassText"));
  lifeText = views::TextAt(root, views::Prop(props(), "lifeText", "QuizBar/LifeText"));
  if (auto* n = root.Find(views::Prop(props(), "lifesView", "QuizBar/LifesView"))) lifesView = n->Get<LifesView>();
  if (auto* n = root.Find(views::Prop(props(), "quizHeader", "QuizHeader"))) quizHeader = n->Get<QuizHeader>();
  if (auto* n = root.Find(views::Prop(props(), "questionText", "QuestionCard/QuestionText")))
    questionText = n->Get<TextAnim>();
  mTimeLimitFillNode = root.Find(views::Prop(props(), "timeLimitFillImage", "TimerBar/TimeLimitFill"));
  mTimeLimitFill2Node = root.Find(views::Prop(props(), "timeLimitFillImage2", "TimerBar/TimeLimitFill2"));
  timeLimitFillImage = mTimeLimitFillNode ? mTimeLimitFillNode->fillBar() : nullptr;
  timeLimitFillImage2 = mTimeLimitFill2Node ? mTimeLimitFill2Node->fillBar() : nullptr;
  timeText = views::TextAt(root, views::Prop(props(), "timeText", "TimerBar/TimeText"));
  if (auto* n = root.Find(views::Prop(props(), "answerScreen", "AnswerScreen"))) answerScreen = n->Get<AnswerScreen>();
  if (auto* n = root.Find(views::Prop(props(), "gameOverScreen", "GameOverScreen")))
    gameOverScreen = n->Get<GameOverScreen>();

  questionClip = DialogParts::ClipProp(*this, "questionClip", "sounds/question");
  correctClip = DialogParts::ClipProp(*this, "correctClip", "sounds/correct");
  wrongClip = DialogParts::ClipProp(*this, "wrongClip", "sounds/wrong");
  gameoverClip = DialogParts::ClipProp(*this, "gameoverClip", "sounds/gameover");
  continueClip = DialogParts::ClipProp(*this, "continueClip", "sounds/continue");
  // The delay keeps its default unless the layout's props are an object holding a number under
  // this key.
  if (props().is_object()) {
    auto it = props().find("startOverlayDelayTime");
    if (it != props().end() && it->is_number()) startOverlayDelayTime = it->get<float>();
  }

  userModel.Load();
  UpdatePassText();
  UpdateLifeText();

  // Each view found is made active while its callbacks are attached, and the loop further down
  // hides them all again before the first question. A kind missing from the layout stays null,
  // which is why users of CurrentView test the pointer.
  for (int i = 0; i < QUIZ_SCENE_TYPE_NUM; ++i) {
    engine::Node* n = root.Find(VIEW_NAMES[i]);
    sceneTypeViews[i] = n ? n->Get<TypeBaseView>() : nullptr;
    if (!sceneTypeViews[i]) {
      engine::Log::Error("quiz screen: the layout has no {}", VIEW_NAMES[i]);
      continue;
    }
    n->SetActive(true);
    sceneTypeViews[i]->onDidWin = [this] { OnDidWin(); };
    sceneTypeViews[i]->onDidLose = [this] { OnDidLose(); };
    sceneTypeViews[i]->onDidPass = [this] { OnDidPass(); };
  }
  if (questionText) questionText->onAnimComplete = [this] { OnQuestionTextFinished(); };
  for (TypeBaseView* view : sceneTypeViews)
    if (view) view->node().SetActive(false);

  if (answerScreen) {
    answerScreen->onTapNext = [this] { DidTapNext(); };
    answerScreen->onTapTop = [this] { DidTapTop(); };
    answerScreen->onTapReport = [this] { DidTapReport(); };
  }
  if (gameOverScreen) {
    gameOverScreen->onTapContinue = [this] { DidTapContinue(); };
    gameOverScreen->onTapRetry = [this] { DidTapRetry(); };
  }
}

void QuizViewController::OnStart() {
  mStepNum = PlayModel::QUIZ_STEP_NUM;
  mCurrentStepId = 0;
  if (quizHeader) quizHeader->UpdateParams();
  StartQuiz();
}

TypeBaseView* QuizViewController::View(int sceneTypeId) const {
  // Null for an id outside the table as well as for a kind the layout lacks, so callers need one
  // check for both.
  if (sceneTypeId < 0 || sceneTypeId >= QUIZ_SCENE_TYPE_NUM) return nullptr;
  return sceneTypeViews[sceneTypeId];
}

TypeBaseView* QuizViewController::CurrentView() const { return View(mQuiz.sceneTypeId); }

// --- one question ---

void QuizViewController::StartQuiz() {
  // This must come before mQuiz is replaced below, because CurrentView picks the view by mQuiz and
  // would otherwise finish the new question's view instead of the old one. At step 0 there is no
  // previous question.
  if (mCurrentStepId > 0)
    if (TypeBaseView* previous = CurrentView()) previous->FinishChoice();

  try {
    mQuiz = QuizModel::GetPlayQuiz();
  } catch (const std::out_of_range&) {
    // The screen is opened only after a play was drawn; without one there is
    // nothing to ask, and the player goes back to the top screen.
    engine::Log::Error("quiz screen: no drawn question for step {}", mCurrentStepId + 1);
    mAbandoned = true;
    StopTimer();
    engine::SceneManager::Load("Top");
    return;
  }
  // A new serial per question lets a delayed callback that captured an older one recognise that
  // its question is over.
  const int serial = ++mQuestionSerial;
  mAnswered = false;
  mAwaitingNext = false;
  StopTimer();
  mChoiceLimitTime = ChoiceLimitTime(mQuiz.sceneTypeId, playModel.GetPlayLevel(), PlayModel::isPlusTime);

  if (questionText) questionText->ClearText();
  views::SetText(stepText, std::to_string(mCurrentStepId + 1) + " / " + std::to_string(mStepNum));
  // The bar and the text show the full time here, but the clock stands still until
  // OnQuestionTextFinished sets mTimerRunning, so reading the question costs the player no time.
  mCurrentChoiceTime = mChoiceLimitTime;
  // Despite its name this is the fraction of the time still left, from 1 at the start to 0 at
  // timeout; OnDidWin compares it with the excellent threshold.
  answeredTime = 1.0f;
  UpdateTimer(1.0f, mCurrentChoiceTime);

  TypeBaseView* view = CurrentView();
  if (!view) engine::Log::Error("quiz screen: no view for quiz {} of kind {}", mQuiz.id, mQuiz.sceneTypeId);
  // A picture view shows its picture behind the quiz type's effect as soon
  // as it is given the quiz.
  if (view) view->Init(mQuiz, PlayModel::isMinusAnswer);

  // The two bars take turns by quiz type. UpdateTimer fills both, so whichever is active shows the
  // right amount.
  const bool half = HasHalfExcellentThreshold(mQuiz.typeId);
  if (mTimeLimitFill2Node) mTimeLimitFill2Node->SetActive(half);
  if (mTimeLimitFillNode) mTimeLimitFillNode->SetActive(!half);

  DialogParts::PlaySe(questionClip);

  mTextDelay.Cancel();
  mTextDelay = engine::Scheduler::After(Token(), QUESTION_TEXT_DELAY, [this, serial] {
    if (serial != mQuestionSerial || mAbandoned) return;
    TypeBaseView* current = CurrentView();
    const std::string text = current ? current->GetQuestionText() : mQuiz.question;
    // Without a text animation nothing would report its completion, so the choice and the clock
    // are started directly.
    if (questionText)
      questionText->StartAnim(text);
    else
      OnQuestionTextFinished();
  });
}

void QuizViewController::OnQuestionTextFinished() {
  // The end of the text may be reported after the question was decided or the play abandoned;
  // starting the clock then would run it against a closed question.
  if (mAnswered || mAbandoned) return;
  TypeBaseView* view = CurrentView();
  if (view) {
    view->EnablePassButton(playModel.Entity().passNum > 0);
    view->StartChoice(playModel.GetPlayLevel());
  }
  mTimerRunning = true;
}

void QuizViewController::UpdateTimer(float fraction, float seconds) {
  if (timeLimitFillImage) timeLimitFillImage->SetAmount(fraction);
  if (timeLimitFillImage2) timeLimitFillImage2->SetAmount(fraction);
  views::SetText(timeText, TimeText(seconds));
}

void QuizViewController::OnFrame(double dt) {
  if (!mTimerRunning) return;
  if (mCurrentChoiceTime > 0.0f) {
    // With 4 of 10 seconds left the fraction is 0.4. The time is shown and stored before this
    // frame's dt is taken off, so the first frame shows the full time and answeredTime is the
    // value last drawn.
    const float fraction = mChoiceLimitTime > 0.0f ? mCurrentChoiceTime / mChoiceLimitTime : 0.0f;
    UpdateTimer(fraction, mCurrentChoiceTime);
    answeredTime = fraction;
    if (IsImageQuiz())
      if (auto* picture = dynamic_cast<TypeMultiImageView*>(CurrentView()))
        picture->UpdateImage(mChoiceLimitTime, mCurrentChoiceTime);
    mCurrentChoiceTime -= static_cast<float>(dt);
  }
  // Tested after the subtraction, so the frame that uses up the time also ends the question. The
  // view's input is closed first, then the timeout is handled as a wrong answer.
  if (mCurrentChoiceTime <= 0.0f) {
    mCurrentChoiceTime = 0.0f;
    UpdateTimer(0.0f, 0.0f);
    answeredTime = 0.0f;
    StopTimer();
    TypeBaseView* view = CurrentView();
    if (view) view->StopChoice();
    if (mQuiz.sceneTypeId == static_cast<int>(QuizSceneType::TextInput))
      if (auto* input = dynamic_cast<TypeTextInputView*>(view)) input->CloseKeyboard();
    OnDidLose();
  }
}

// Win, loss and pass all enter here, and the first one claims the question: mAnswered stays set
// until StartQuiz clears it, so a late second callback cannot score twice. The clock is stopped
// even when the outcome is refused.
bool QuizViewController::BeginOutcome() {
  StopTimer();
  if (mAnswered || mAbandoned) return false;
  mAnswered = true;
  return true;
}

void QuizViewController::RevealAnswerImage() {
  if (!IsImageQuiz()) return;
  if (auto* picture = dynamic_cast<TypeMultiImageView*>(CurrentView())) picture->ShowAnswerImage();
}

void QuizViewController::OpenAnswerScreen() {
  // The serial is captured because a picture quiz opens the screen later, when the question or the
  // whole play may have moved on.
  const int serial = mQuestionSerial;
  auto open = [this, serial] {
    if (serial != mQuestionSerial || mAbandoned || !answerScreen) return;
    TypeBaseView* view = CurrentView();
    // From here on DidTapNext accepts a tap; before the answer screen opens it ignores them.
    mAwaitingNext = true;
    answerScreen->ScreenStart(view ? view->GetAnswerText() : TypeBaseView::ReplaceWhitespace(mQuiz.answer));
  };
  // A picture quiz waits so that the revealed picture can be seen before the answer screen covers
  // it; other kinds open it at once.
  if (IsImageQuiz())
    engine::Scheduler::After(Token(), startOverlayDelayTime, open);
  else
    open();
}

void QuizViewController::OnDidWin() {
  if (!BeginOutcome()) return;
  // The comparison is strict: against a threshold of 0.5, answering with 6 of 10 seconds left
  // gives 0.6 and is excellent, while exactly half is not.
  const bool excellent = answeredTime > ExcellentThresholdOf(mQuiz.typeId);
  // Scoring comes before SetState, which shows the points gained and the combo that this call has
  // just updated.
  playModel.Win(excellent);
  RevealAnswerImage();
  if (answerScreen)
    answerScreen->SetState(AnswerScreen::State::Win, playModel.GetPlusPoint(), playModel.Entity().comboCount,
                           excellent);
  DialogParts::PlaySe(correctClip);
  OpenAnswerScreen();
}

void QuizViewController::OnDidLose() {
  if (!BeginOutcome()) return;
  RevealAnswerImage();
  if (answerScreen) answerScreen->SetState(AnswerScreen::State::Lost, 0, 0, false);
  DialogParts::PlaySe(wrongClip);
  // The loss is booked before the life display is refreshed and before the next button can be
  // tapped, since DidTapNext decides by the lives left.
  playModel.Lost();
  UpdateLifeText();
  OpenAnswerScreen();
}

void QuizViewController::OnDidPass() {
  if (!BeginOutcome()) return;
  RevealAnswerImage();
  if (answerScreen) answerScreen->SetState(AnswerScreen::State::None, 0, 0, false);
  playModel.Pass();
  UpdatePassText();
  // Refreshed after the pass was booked, so using the last one disables the button.
  if (TypeBaseView* view = CurrentView()) view->EnablePassButton(playModel.Entity().passNum > 0);
  OpenAnswerScreen();
}

void QuizViewController::UpdatePassText() {
  views::SetText(passText,
                 std::to_string(playModel.Entity().passNum) + " / " + std::to_string(playModel.GetMaxPassNum()));
}

void QuizViewController::UpdateLifeText() {
  views::SetText(lifeText,
                 std::to_string(playModel.Entity().lifeNum) + " / " + std::to_string(playModel.GetMaxLifeNum()));
  if (lifesView) lifesView->UpdateLifes(playModel.Entity().lifeNum);
}

// --- answer screen ---

void QuizViewController::DidTapNext() {
  if (!mAwaitingNext || isInGameoverScreen || mAbandoned) return;
  // The header takes over the new totals when the player moves on, not at the moment of the
  // answer.
  if (quizHeader) quizHeader->UpdateParams();
  if (playModel.Entity().lifeNum > 0) {
    // Cleared before the exit starts, so a second tap during it cannot skip a question.
    mAwaitingNext = false;
    if (!answerScreen) return;
    answerScreen->onExitComplete = [this] {
      answerScreen->onExitComplete = nullptr;
      if (mAbandoned) return;
      ++mCurrentStepId;
      // Step ids count from 0: with ten questions the last is 9, and raising it to 10 ends the
      // play.
      if (mCurrentStepId >= mStepNum)
        FinishPlay();
      else
        StartQuiz();
    };
    answerScreen->ScreenExit();
    return;
  }
  DialogParts::PlaySe(gameoverClip);
  // While set, this blocks further next taps and keeps OnPause from ending the play. mAwaitingNext
  // stays true, so after a continue the next tap on the still open answer screen goes on to the
  // following question.
  isInGameoverScreen = true;
  if (gameOverScreen) gameOverScreen->ScreenStart();
}

void QuizViewController::DidTapTop() {
  // Once the play is finished the results screen is already being loaded, and this must not load
  // another scene over it.
  if (mAbandoned || mFinished) return;
  mAbandoned = true;
  StopTimer();
  engine::SceneManager::Load("Top");
}

void QuizViewController::DidTapReport() {
  // The same thanks popup serves the callback with a response and the one without, and the play
  // itself is left untouched.
  auto thanks = [this] { Popup::OpenYesPopup(*canvas, REPORT_THANKS); };
  networkUtils.Request<ResponseData>(
      "report_mistake", Endpoints::ReportMistake(userModel.GetId(), mQuiz.id),
      [thanks](const ResponseData&) { thanks(); }, thanks, Token());
}

// --- game-over screen ---

void QuizViewController::DidTapContinue() {
  appLog.logType(AppLog::Tap, {{"name", "continue"}});
  // The game-over screen has played the continue sound with the heart.
  playModel.Continue();
  // Both labels are rewritten because Continue restores passes as well as lives. The lost question
  // is not asked again.
  UpdatePassText();
  UpdateLifeText();
  isInGameoverScreen = false;
}

void QuizViewController::DidTapRetry() {
  if (mAbandoned) return;
  mAbandoned = true;
  isInGameoverScreen = false;
  // Retry goes back to the level select rather than restarting the questions here.
  engine::SceneManager::Load("Level");
}

// --- end of the play ---

void QuizViewController::FinishPlay() {
  // Guards against counting the same play twice.
  if (mFinished) return;
  mFinished = true;
  // Final points and bonus are computed from the user level before the scene changes; they land in
  // the class-wide session, where the results screen reads them.
  playModel.PlayFinish(userModel.Entity().levelId);
  {
    // The play count and the levels it unlocks land together.
    RecordTransaction transaction;
    userModel.IncrementPlayCount();
    UnlockNextQuizLevel(playModel.GetPlayLevel());
    transaction.Commit();
  }
  if (auto* sound = SoundManager::Instance()) sound->StopBgm();
  AppManager::SetPrevSceneName("Quiz");
  engine::SceneManager::Load("Score");
}

// --- pause ---

void QuizViewController::OnPause(bool paused) {
  if (paused) {
    // The clock is not restarted on return: either the play is abandoned below, or one of the
    // exceptions applies, in which no question is running.
    StopTimer();
    return;
  }
  if (isInGameoverScreen || mFinished || mAbandoned || mInterruptShown) return;
  // The play cannot go on after the app was left: back to the top screen.
  mInterruptShown = true;
  // Set before the popup opens, so pending text, answer and timer steps find the play over while
  // the message is still up. The top screen loads when the popup is closed.
  mAbandoned = true;
  mTextDelay.Cancel();
  if (questionText) questionText->ClearAnim();
  if (TypeBaseView* view = CurrentView()) view->StopChoice();
  Popup::OpenClosePopup(*canvas, INTERRUPTED_MESSAGE, [] { engine::SceneManager::Load("Top"); });
}

}  // namespace vexilora
