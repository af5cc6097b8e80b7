#pragma once

#include <string>

namespace engine {

// Opens a web address in the desktop's browser through the system's URL
// opener (xdg-open), run directly with the address as its one argument (no
// shell). Only http and https addresses are opened. Returns whether the
// opener was started; a missing opener is logged, never fatal.
bool OpenUrl(const std::string& url);

// The opener program, looked up on PATH when it has no "/" ("xdg-open" by
// default). Tests point it at a stand-in.
void SetUrlOpener(const std::string& program);
std::string UrlOpener();

}  // namespace engine
