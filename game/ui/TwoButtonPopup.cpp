/*
 * Takes a two-button dialog from hidden, through ScreenStart, to a single close. Tap, ScreenExit
 * and Close all end in Exit, where mClosing lets only the first one through. isTapYes, set by Tap,
 * later selects the exit callback.
 */
#include "game/ui/TwoButtonPopup.h"

#include "engine/core/Node.h"
#include "game/ui/DialogParts.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/PopupAnimation.h"

namespace vexilora {

void TwoButtonPopup::OnLoad() {
  yesButton = DialogParts::Find(*this, "yesButton", "Panel/YesButton");
  noButton = DialogParts::Find(*this, "noButton", "Panel/NoButton");
  closeButton = DialogParts::Find(*this, "closeButton", "Panel/CloseButton");
  bgImageAnim = DialogParts::FindFadeAnimation(*this, "bgImageAnim", "Background");
  popupAnim = DialogParts::FindPopupAnimation(*this, "popupAnim", "Panel");
  openClip = DialogParts::ClipProp(*this, "openClip", "sounds/popup_open");
  closeClip = DialogParts::ClipProp(*this, "closeClip", "sounds/popup_close");
  DialogParts::WireThrottled(yesButton, [this] { Tap(true); });
  DialogParts::WireThrottled(noButton, [this] { Tap(false); });
  // closeButton stays set only if a tap handler was attached to it.
  if (!DialogParts::WireThrottled(closeButton, [this] { Close(); })) closeButton = nullptr;
  node().SetActive(false);
}

void TwoButtonPopup::Tap(bool yes) {
  // A tap on the other button while the dialog already closes would run a
  // second tap callback and close it twice.
  if (mClosing) return;
  isTapYes = yes;
  // A copy is called, so the callback may replace or clear the member while it runs.
  auto tapped = yes ? onDidTapYes : onDidTapNo;
  if (tapped) tapped();
  // If the callback has already called Close, this does nothing and no exit callback runs.
  ScreenExit();
}

void TwoButtonPopup::ScreenStart() {
  node().SetActive(true);
  DialogParts::PlaySe(openClip);
  DialogParts::OpenAnimated(popupAnim, bgImageAnim);
}

void TwoButtonPopup::ScreenExit() { Exit(true); }

void TwoButtonPopup::Close() { Exit(false); }

void TwoButtonPopup::Exit(bool runExitCallback) {
  if (mClosing) return;
  mClosing = true;
  DialogParts::PlaySe(closeClip);
  DialogParts::CloseAnimated(*this, popupAnim, bgImageAnim, [this, runExitCallback] {
    if (!runExitCallback) return;
    // isTapYes starts as true, so a ScreenExit without any tap runs onDidExitYes.
    auto exited = isTapYes ? onDidExitYes : onDidExitNo;
    if (exited) exited();
  });
}

}  // namespace vexilora
