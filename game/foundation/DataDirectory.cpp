/*
 * Names the save folder for the game and tracks whether saves into it succeed. The flag is atomic
 * and the hook has its own mutex, so saves may be reported from several threads.
 */
#include "game/foundation/DataDirectory.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"

namespace vexilora {

namespace {

std::atomic<bool> gSavesFailing{false};
std::mutex gHookMutex;
std::function<void()> gOnSavesFailing;

}  // namespace

// The platform's data folder is the one source of truth; this class only
// names it for the game.
std::string DataDirectory::Get() { return engine::Paths::DataDir(); }

void DataDirectory::Set(const std::string& path) { engine::Paths::SetDataDir(path); }

void DataDirectory::Reset() {
  engine::Paths::SetDataDir("");
  gSavesFailing = false;
}

bool DataDirectory::CheckWritable() {
  const bool writable = engine::Files::CanWriteIn(Get());
  NoteSave(writable);
  return writable;
}

bool DataDirectory::SavesFailing() { return gSavesFailing; }

void DataDirectory::NoteSave(bool saved) {
  // The exchange reads and replaces the flag in one step, so only the change from working to
  // failing gets past the next line. For saves that go ok, fail, fail, ok, fail, the hook runs on
  // the second and the fifth.
  const bool wasFailing = gSavesFailing.exchange(!saved);
  if (saved || wasFailing) return;
  std::function<void()> hook;
  {
    // The hook is copied under the lock and called after it is released, so it may itself call
    // SetOnSavesFailing without a deadlock.
    std::lock_guard lock(gHookMutex);
    hook = gOnSavesFailing;
  }
  if (hook) hook();
}

void DataDirectory::SetOnSavesFailing(std::function<void()> fn) {
  std::lock_guard lock(gHookMutex);
  gOnSavesFailing = std::move(fn);
}

}  // namespace vexilora
