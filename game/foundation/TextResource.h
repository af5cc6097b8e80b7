#pragma once

#include <string>

namespace vexilora {

// The text resource NAME (assets/text/NAME.txt) as a whole string, "" when it
// cannot be read. The one place the game reads text resources from, so that
// it can be switched to the engine's resource loader in one step.
std::string LoadTextResource(const std::string& name);

}  // namespace vexilora
