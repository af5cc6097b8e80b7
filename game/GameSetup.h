#pragma once

namespace vexilora {

// Registers every behaviour the game's layouts name. Called once at start-up
// and by the screen tests.
void RegisterBehaviours();

// Puts every process-wide value of the game back to its start-of-process
// state (records, catalogue, play, election, cross-screen values). For tests.
void ResetAllState();

}  // namespace vexilora
