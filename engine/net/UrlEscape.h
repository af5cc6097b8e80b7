#pragma once

#include <string>
#include <string_view>

namespace engine {

// Escapes a value for a URL query the way HTML forms do
// (application/x-www-form-urlencoded): the text is taken as UTF-8 bytes;
// ASCII letters, digits and "-_.*" stay as they are, a space becomes "+",
// and every other byte becomes "%" and two upper-case hexadecimal digits.
std::string UrlEscape(std::string_view text);

}  // namespace engine
