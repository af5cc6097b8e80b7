/*
 * Creates dialogs from templates and starts them. An opener makes the node through Create, looks
 * up the behaviour it expects there and passes it the caller's callbacks. If that behaviour is
 * absent, the node is still returned, but nothing is opened and the callbacks are dropped.
 */
#include "game/ui/Popup.h"

#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "game/ui/BackgroundPopup.h"
#include "game/ui/TwoButtonPopup.h"
#include "game/ui/YesPopup.h"

namespace vexilora {

namespace {
engine::Node& OpenTwoButton(const char* name, engine::Node& parent, std::function<void()> onDidTapYes,
                            std::function<void()> onDidTapNo) {
  engine::Node& dialog = Popup::Create(name, parent);
  if (auto* popup = dialog.Get<TwoButtonPopup>()) {
    popup->onDidTapYes = std::move(onDidTapYes);
    popup->onDidTapNo = std::move(onDidTapNo);
    // Started last, so that both tap callbacks are in place before a button can be tapped.
    // TwoButtonPopup deactivates its node in OnLoad, and this call activates it again.
    popup->ScreenStart();
  }
  return dialog;
}
}  // namespace

engine::Node& Popup::Create(const std::string& name, engine::Node& parent) {
  return engine::Templates::Instantiate(name, parent);
}

engine::Node& Popup::OpenYesPopup(engine::Node& parent, const std::string& title, std::function<void()> onClosed) {
  engine::Node& dialog = Create(YES_POPUP, parent);
  if (auto* popup = dialog.Get<YesPopup>()) popup->Open(parent, title, nullptr, std::move(onClosed));
  return dialog;
}

engine::Node& Popup::OpenClosePopup(engine::Node& parent, const std::string& title, std::function<void()> onClosed) {
  engine::Node& dialog = Create(CLOSE_POPUP, parent);
  if (auto* popup = dialog.Get<BackgroundPopup>()) popup->Open(parent, title, nullptr, std::move(onClosed));
  return dialog;
}

engine::Node& Popup::CreateLoadingIndicator(engine::Node& parent) {
  engine::Node& indicator = Create(LOADING_POPUP, parent);
  // LoadingPopup does not hide itself when it loads, so it is done here; its Open activates the
  // node again.
  indicator.SetActive(false);
  return indicator;
}

engine::Node& Popup::OpenNoCoinPopup(engine::Node& parent, std::function<void()> onDidTapYes) {
  // No has no callback here. TwoButtonPopup tests a callback before running it, so tapping No
  // simply closes the dialog.
  return OpenTwoButton(NO_COIN_POPUP, parent, std::move(onDidTapYes), nullptr);
}

engine::Node& Popup::OpenNoHeartPopup(engine::Node& parent, std::function<void()> onDidTapYes,
                                      std::function<void()> onDidTapNo) {
  return OpenTwoButton(NO_HEART_POPUP, parent, std::move(onDidTapYes), std::move(onDidTapNo));
}

engine::Node& Popup::OpenNoGemPopup(engine::Node& parent, std::function<void()> onDidTapYes) {
  return OpenTwoButton(NO_GEM_POPUP, parent, std::move(onDidTapYes), nullptr);
}

}  // namespace vexilora
