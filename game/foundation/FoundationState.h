#pragma once

namespace vexilora {

// Resets every process-wide value of the foundation (cross-screen values,
// start-up flags, the data directory override) and of the event log client
// to its start-of-process state.
void ResetFoundationState();

}  // namespace vexilora
