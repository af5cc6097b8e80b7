/*
 * Resets the shared quiz, letter, play and sound state in one call; QuizModel::Reset leaves
 * quizImageStorage alone, which ResetQuizImageState handles.
 */
#include "game/quiz/QuizPlayState.h"

#include "game/play/PlayModel.h"
#include "game/profile/SoundManager.h"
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
