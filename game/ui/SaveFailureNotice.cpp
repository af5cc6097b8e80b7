/*
 * Turns failing saves into a single dialog. Install registers a handler that posts ShowOnce to the
 * main thread, and gShown lets only the first call through until Reset.
 */
#include "game/ui/SaveFailureNotice.h"

#include <atomic>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/foundation/DataDirectory.h"
#include "game/ui/Popup.h"

namespace vexilora {

namespace {
std::atomic<bool> gShown{false};
}  // namespace

std::string SaveFailureNotice::Message() {
  return "データを保存できません。\n次のフォルダに書き込めるまで\nプレイはできません。\n" +
         DataDirectory::Get();
}

engine::Node& SaveFailureNotice::Show(engine::Node& parent) {
  engine::Node& dialog = Popup::OpenClosePopup(parent, Message());
  dialog.SetName(NODE_NAME);
  return dialog;
}

void SaveFailureNotice::ShowOnce() {
  // exchange sets the flag and returns its old value in one step, so only the call that reads
  // false opens the dialog.
  if (gShown.exchange(true)) return;
  Show(engine::SceneManager::PersistentRoot());
}

void SaveFailureNotice::Install() {
  // Saves may fail on any thread; the notice opens on the main thread.
  DataDirectory::SetOnSavesFailing([] { engine::MainThreadQueue::Instance().Post([] { ShowOnce(); }); });
  // Covers saves that were failing before the handler was set. If both paths post, gShown still
  // keeps it to one dialog.
  if (DataDirectory::SavesFailing()) engine::MainThreadQueue::Instance().Post([] { ShowOnce(); });
}

void SaveFailureNotice::Reset() { gShown = false; }

}  // namespace vexilora
