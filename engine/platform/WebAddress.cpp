/*
 * Judges an address by its scheme prefix alone.
 */
#include "engine/platform/WebAddress.h"

#include <cctype>
#include <string_view>

namespace engine {

bool IsWebAddress(const std::string& url) {
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      // Without the cast, a negative char would be undefined in tolower.
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    }
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

}  // namespace engine
