/*
 * Shows a one-button message over a dimmed background, leaving part lookup, card sizing and
 * animation to DialogParts. Loading binds the button to Close, Open fills and shows the dialog,
 * and Close runs the stored callback before the node is destroyed.
 */
#include "game/ui/BackgroundPopup.h"

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "game/ui/DialogParts.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/PopupAnimation.h"

namespace vexilora {

void BackgroundPopup::OnLoad() {
  popupAnim = DialogParts::FindPopupAnimation(*this, "popupAnim", "Panel");
  bgImageAnim = DialogParts::FindFadeAnimation(*this, "bgImageAnim", "Background");
  titleText = DialogParts::FindText(*this, "titleText", "Panel/TitleText");
  button = DialogParts::Find(*this, "button", "Panel/Button");
  DialogParts::WireThrottled(button, [this] { Close(); });
}

void BackgroundPopup::Open(engine::Node& parent, const std::string& title, std::function<void()> onOpened,
                           std::function<void()> onClosed) {
  node().SetParent(parent);
  if (titleText) titleText->value = title;
  // Fitting measures the message, so the title has to be in place first.
  DialogParts::FitMessageCard(DialogParts::Find(*this, "panel", "Panel"), titleText, button);
  // Stored before the animation starts, because without a panel animation onOpened runs
  // immediately and may already call Close.
  onPopupClosed = std::move(onClosed);
  DialogParts::OpenAnimated(popupAnim, bgImageAnim, std::move(onOpened));
}

void BackgroundPopup::Close() {
  if (mClosing) return;
  mClosing = true;
  DialogParts::CloseAnimated(*this, popupAnim, bgImageAnim, [this] {
    // Runs a copy, so a callback that reassigns onPopupClosed does not destroy the function being
    // executed.
    auto closed = onPopupClosed;
    if (closed) closed();
  });
}

}  // namespace vexilora
