#pragma once

#include <string>

namespace engine {

// Whether `url` is an http or https address (the scheme in any case, with
// something after it): the only addresses the game opens.
bool IsWebAddress(const std::string& url);

}  // namespace engine
