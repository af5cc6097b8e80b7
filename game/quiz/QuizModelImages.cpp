// The picture side of the quiz catalogue: which pictures the drawn play
// needs, and their download before the quiz screen opens.
#include "game/quiz/QuizImages.h"
#include "game/quiz/QuizModel.h"

namespace vexilora {

QuizImages QuizModel::quizImageStorage{QuizImages::DEFAULT_TIME_OUT};

std::vector<std::string> QuizModel::GetImageKeys() {
  std::vector<std::string> keys;
  for (const Quiz& quiz : mQuizList) {
    if (!quiz.questionImage.empty()) keys.push_back(quiz.questionImage);
    if (!quiz.answerImage.empty()) keys.push_back(quiz.answerImage);
  }
  return keys;
}

void QuizModel::SetupPlayQuizImages(std::function<void()> onLoaded, std::function<void()> onFailed) {
  quizImageStorage.onLoaded = std::move(onLoaded);
  quizImageStorage.onFailed = std::move(onFailed);
  quizImageStorage.Load(GetImageKeys());
}

void ResetQuizImageState() {
  QuizModel::quizImageStorage.Cancel();
  QuizModel::quizImageStorage.onLoaded = nullptr;
  QuizModel::quizImageStorage.onFailed = nullptr;
  QuizModel::quizImageStorage.timeOut = QuizImages::DEFAULT_TIME_OUT;
  QuizImages::textures.clear();
}

}  // namespace vexilora
