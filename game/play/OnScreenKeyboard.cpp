/*
 * Takes a typed answer in a panel laid over the scene. Open builds the panel and focuses its
 * field; Submit, the Enter key or the back key ends the entry through Finish, and the caller reads
 * the status and text before calling Close.
 */
#include "game/play/OnScreenKeyboard.h"

#include "engine/core/Components.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"

namespace vexilora {

OnScreenKeyboard* OnScreenKeyboard::Open(engine::Node& host, const std::string& text) {
  // Over the whole scene: the canvas when the host is on it, else its root.
  engine::Node* screen = &host.Root();
  // The walk goes up to the root without stopping at a match, and picks the canvas if it is the
  // host itself or one of its ancestors.
  for (engine::Node* n = &host; n; n = n->parent())
    if (n == &engine::SceneManager::Canvas()) screen = n;
  engine::Node& panel = engine::Templates::Instantiate("OnScreenKeyboard", *screen);
  auto* keyboard = panel.Get<OnScreenKeyboard>();
  if (!keyboard) {
    engine::Log::Error("template OnScreenKeyboard has no OnScreenKeyboard behaviour");
    panel.Destroy();
    return nullptr;
  }
  keyboard->SetText(text);
  if (keyboard->mField) keyboard->mField->Focus();
  return keyboard;
}

void OnScreenKeyboard::OnLoad() {
  engine::Node* field = node().Find("Card/Field");
  mField = field ? field->textInput() : nullptr;
  if (!mField) {
    engine::Log::Error("OnScreenKeyboard: no text field \"Card/Field\"");
  } else {
    mField->onSubmit.Connect([this](const std::string&) { Finish(Status::Done); });
  }
  if (engine::Node* done = node().Find("Card/DoneButton"); done && done->button())
    done->button()->OnClick([this] { Submit(); });
}

void OnScreenKeyboard::OnFrame(double /*dt*/) {
  if (mStatus == Status::Visible && mField && !mField->focused()) mField->Focus();
}

void OnScreenKeyboard::OnDestroy() {
  if (mField && mField->focused()) mField->Blur();
}

void OnScreenKeyboard::OnBackKey() {
  if (mStatus == Status::Visible) Finish(Status::Canceled);
}

std::string OnScreenKeyboard::text() const { return mField ? mField->text() : std::string(); }

void OnScreenKeyboard::SetText(const std::string& text) {
  if (mField) mField->SetTextWithoutNotify(text);
}

void OnScreenKeyboard::Submit() {
  // A press after the entry has ended changes nothing, so Canceled cannot turn into Done here.
  if (mStatus == Status::Visible) Finish(Status::Done);
}

// The panel is hidden but not destroyed, so the text can still be read.
void OnScreenKeyboard::Finish(Status status) {
  mStatus = status;
  if (mField && mField->focused()) mField->Blur();
  node().SetActive(false);
}

void OnScreenKeyboard::Close() {
  if (mField && mField->focused()) mField->Blur();
  // After this text() returns an empty string and OnDestroy has no field to blur.
  mField = nullptr;
  node().SetActive(false);
  node().Destroy();
}

}  // namespace vexilora
