// Reachability in the browser: the page cannot see the machine's network
// interfaces, but the browser says whether it is online (navigator.onLine)
// and tells the page when that changes (the online and offline events).
#include <emscripten/emscripten.h>

#include <atomic>

#include "engine/net/Reachability.h"

namespace engine {

namespace {

std::atomic<bool> gForcedOffline{false};
std::atomic<bool> gOnline{true};

// Follows the browser's state from the start: runs on the page's main
// thread, when the program's statics are made.
const bool gWatching = [] {
  gOnline = EM_ASM_INT({
    var changed = function() { Module["_vex_reachability_changed"](navigator.onLine ? 1 : 0); };
    window.addEventListener("online", changed);
    window.addEventListener("offline", changed);
    return navigator.onLine ? 1 : 0;
  }) != 0;
  return true;
}();

}  // namespace

bool Reachability::Active() { return gWatching && !gForcedOffline && gOnline; }

void Reachability::SetForcedOffline(bool offline) { gForcedOffline = offline; }

bool Reachability::ForcedOffline() { return gForcedOffline; }

// The page's online and offline events land here.
extern "C" EMSCRIPTEN_KEEPALIVE void vex_reachability_changed(int online) { gOnline = online != 0; }

}  // namespace engine
