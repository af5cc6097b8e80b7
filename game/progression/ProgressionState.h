#pragma once

namespace vexilora {

// Resets every process-wide value of the progression models (user record and
// level table, heart recovery, bonuses, challenges) to its start-of-process
// state. The stored files are left alone.
void ResetProgressionState();

}  // namespace vexilora
