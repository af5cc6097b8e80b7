// Opening a link in the browser: a new tab, never this page.
#include <emscripten/emscripten.h>

#include "engine/core/Log.h"
#include "engine/platform/OpenUrl.h"
#include "engine/platform/WebAddress.h"

namespace engine {

bool OpenUrl(const std::string& url) {
  if (!IsWebAddress(url)) {
    Log::Warn("not opening {}: only http and https addresses are opened", url);
    return false;
  }
  Log::Get().info("opening {} in a new tab", url);
  MAIN_THREAD_EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
  return true;
}

}  // namespace engine
