// The browser's data folder lives in memory over the page's IndexedDB
// storage (Emscripten's IDBFS), loaded before the game starts; the page's
// glue (vexPersist) writes it back, one update at a time.
#include <emscripten/emscripten.h>

#include "engine/platform/Paths.h"
#include "engine/platform/StorageSync.h"

namespace engine {

void StorageSync::Changed(const std::string& path) {
  const std::string data = Paths::DataDir();
  if (path != data && !path.starts_with(data + "/")) return;
  MAIN_THREAD_ASYNC_EM_ASM({
    if (Module["vexPersist"]) Module["vexPersist"]();
  });
}

}  // namespace engine
