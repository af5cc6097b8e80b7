// The browser's data folder lives in memory over the page's IndexedDB
// storage (Emscripten's IDBFS), loaded before the game starts; the page's
// glue (vexPersist) notes each change at once and writes the folder back,
// one update at a time. The note is taken before Changed returns (on the
// main thread, where the files live), so that a save that has returned
// outlives a tab closed before the write-back lands.
#include <emscripten/emscripten.h>

#include "engine/platform/Paths.h"
#include "engine/platform/StorageSync.h"

namespace engine {

void StorageSync::Changed(const std::string& path) {
  const std::string data = Paths::DataDir();
  if (path != data && !path.starts_with(data + "/")) return;
  MAIN_THREAD_EM_ASM({
    if (Module["vexPersist"]) Module["vexPersist"](UTF8ToString($0));
  }, path.c_str());
}

}  // namespace engine
