/*
 * Runs this folder's tests, handing the shared runner ResetQuizPlayState as a callback.
 */
#include "game/play/QuizPlayState.h"
#include "tests/unit/foundation/TestEnvironment.h"

int main(int argc, char** argv) {
  return vextest::RunAllTests(argc, argv, &vexilora::ResetQuizPlayState);
}
