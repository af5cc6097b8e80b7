#pragma once

namespace vexilora {

// Resets every process-wide value of the quiz catalogue, the list helpers, the
// letter sets, the play session and the sound player to its start-of-process
// state.
void ResetQuizPlayState();

}  // namespace vexilora
