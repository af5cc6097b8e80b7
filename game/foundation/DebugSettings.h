#pragma once

namespace vexilora {

// Logging switch of the build; the top screen applies it to the logger
// (engine::Log::SetDisplayLog) when it loads.
struct DebugSettings {
  static constexpr bool displayLog = true;
};

}  // namespace vexilora
