/*
 * Wires a one-button message: OnLoad finds the parts, Open fills and shows them, and Close, also
 * reached from the button, runs the exit once.
 */
#include "game/ui/YesPopup.h"

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "game/ui/DialogParts.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/PopupAnimation.h"

namespace vexilora {

void YesPopup::OnLoad() {
  viewAnim = DialogParts::FindPopupAnimation(*this, "viewAnim", "Panel");
  titleText = DialogParts::FindText(*this, "titleText", "Panel/TitleText");
  button = DialogParts::Find(*this, "button", "Panel/Button");
  mBackgroundAnim = DialogParts::FindFadeAnimation(*this, "bgImageAnim", "Background");
  DialogParts::WireThrottled(button, [this] { Close(); });
}

void YesPopup::Open(engine::Node& parent, const std::string& title, std::function<void()> onOpened,
                    std::function<void()> onClosed) {
  node().SetParent(parent);
  if (titleText) titleText->value = title;
  // Runs after the text is assigned, so the fit works on the new message.
  DialogParts::FitMessageCard(DialogParts::Find(*this, "panel", "Panel"), titleText, button);
  onPopupClosed = std::move(onClosed);
  DialogParts::OpenAnimated(viewAnim, mBackgroundAnim, std::move(onOpened));
}

void YesPopup::Close() {
  if (mClosing) return;
  mClosing = true;
  DialogParts::CloseAnimated(*this, viewAnim, mBackgroundAnim, [this] {
    // The local copy keeps the callable alive while it runs, even if it replaces onPopupClosed.
    auto closed = onPopupClosed;
    if (closed) closed();
  });
}

}  // namespace vexilora
