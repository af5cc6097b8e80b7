/*
 * Returns the process-wide play state to its starting values by calling the static reset of each
 * class that holds some.
 */
#include "game/play/QuizPlayState.h"

#include "game/common/SoundManager.h"
#include "game/play/PlayModel.h"
#include "game/quiz/ListRandom.h"
#include "game/quiz/QuizModel.h"
#include "game/quiz/RandomLetters.h"

namespace vexilora {

void ResetQuizPlayState() {
  QuizModel::Reset();
  ListRandom::Reset();
  RandomLetters::Reset();
  PlayModel::ResetState();
  SoundManager::ResetState();
}

}  // namespace vexilora
