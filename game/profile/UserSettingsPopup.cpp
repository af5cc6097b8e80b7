/*
 * Wires the settings form into an animated dialog: loading finds the parts, opening attaches the
 * node and stores the close callback, and closing runs that callback from the close animation.
 */
#include "game/profile/UserSettingsPopup.h"

#include "engine/core/Node.h"
#include "game/ui/DialogParts.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/PopupAnimation.h"

namespace vexilora {

void UserSettingsPopup::OnLoad() {
  viewAnim = DialogParts::FindPopupAnimation(*this, "viewAnim", "Panel");
  button = DialogParts::Find(*this, "button", "Panel/CloseButton");
  mBackgroundAnim = DialogParts::FindFadeAnimation(*this, "bgImageAnim", "Background");
  DialogParts::WireThrottled(button, [this] { Close(); });
  LoadForm("Panel/");
}

void UserSettingsPopup::Open(engine::Node& parent, std::function<void()> onOpened, std::function<void()> onClosed) {
  node().SetParent(parent);
  onPopupClosed = std::move(onClosed);
  DialogParts::OpenAnimated(viewAnim, mBackgroundAnim, std::move(onOpened));
}

void UserSettingsPopup::Close() {
  // Nothing here clears the flag again, so a second tap during the animation cannot run the
  // callback twice.
  if (mClosing) return;
  mClosing = true;
  DialogParts::CloseAnimated(*this, viewAnim, mBackgroundAnim, [this] {
    // The local copy keeps the callback alive even if it replaces onPopupClosed while running.
    auto closed = onPopupClosed;
    if (closed) closed();
  });
}

}  // namespace vexilora
