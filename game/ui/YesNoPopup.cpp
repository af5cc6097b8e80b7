#include "game/ui/YesNoPopup.h"

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "game/ui/DialogParts.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/PopupAnimation.h"

namespace vexilora {

void YesNoPopup::OnLoad() {
  viewAnim = DialogParts::FindPopupAnimation(*this, "viewAnim", "Panel");
  titleText = DialogParts::FindText(*this, "titleText", "Panel/TitleText");
  yesButton = DialogParts::Find(*this, "yesButton", "Panel/YesButton");
  noButton = DialogParts::Find(*this, "noButton", "Panel/NoButton");
  mBackgroundAnim = DialogParts::FindFadeAnimation(*this, "bgImageAnim", "Background");
  DialogParts::WireThrottled(yesButton, [this] { Press(true); });
  DialogParts::WireThrottled(noButton, [this] { Press(false); });
}

void YesNoPopup::Press(bool yes) {
  // Once closing, the answer is settled: a tap on the other button while the
  // panel shrinks must not change it or close a second time.
  if (mClosing) return;
  isPressedYes = yes;
  Close();
}

void YesNoPopup::Open(engine::Node& parent, const std::string& title) {
  node().SetParent(parent);
  if (titleText) titleText->value = title;
  DialogParts::OpenAnimated(viewAnim, mBackgroundAnim);
}

void YesNoPopup::Close() {
  if (mClosing) return;
  mClosing = true;
  DialogParts::CloseAnimated(*this, viewAnim, mBackgroundAnim, [this] {
    auto closed = isPressedYes ? onYesClosed : onNoClosed;
    if (closed) closed();
  });
}

}  // namespace vexilora
