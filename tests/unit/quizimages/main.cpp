/*
 * Starts the tests through the shared runner, handing it one function that resets the process-wide
 * play, network, queue, picture and path state.
 */
#include "engine/core/MainThreadQueue.h"
#include "engine/net/Http.h"
#include "engine/platform/Paths.h"
#include "game/quiz/QuizImages.h"
#include "game/play/QuizPlayState.h"
#include "game/server/ServerSettings.h"
#include "tests/unit/foundation/TestEnvironment.h"

namespace {

void ResetPictureState() {
  vexilora::ResetQuizPlayState();
  engine::Http::Instance().Reset();
  // Comes after the play and HTTP resets, so anything those two leave queued is dropped too.
  engine::MainThreadQueue::Instance().Clear();
  vexilora::ResetQuizImageState();
  engine::Paths::Reset();
}

}  // namespace

int main(int argc, char** argv) { return vextest::RunAllTests(argc, argv, &ResetPictureState); }
