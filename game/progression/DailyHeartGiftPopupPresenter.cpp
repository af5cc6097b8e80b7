/*
 * Opens and closes the popup that announces a gift, without touching the hearts. Show creates it,
 * ScreenStart enters it in PopupStack, and ScreenExit leaves the stack with the same token before
 * the closing animation. The results of Enter and Leave tell whether another popup lies beneath,
 * and so which of the two carries the dim.
 */
#include "game/progression/DailyHeartGiftPopupPresenter.h"

#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "game/ui/DialogParts.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/PopupAnimation.h"
#include "game/ui/PopupStack.h"

namespace vexilora {

// A caller can still set onExitComplete on the returned popup, as it is read only when the close
// ends.
engine::Node& DailyHeartGiftPopupPresenter::Show(engine::Node& parent) {
  engine::Node& popup = engine::Templates::Instantiate(TEMPLATE, parent);
  if (auto* presenter = popup.Get<DailyHeartGiftPopupPresenter>()) presenter->ScreenStart();
  return popup;
}

void DailyHeartGiftPopupPresenter::OnLoad() {
  bgImageAnim = DialogParts::FindFadeAnimation(*this, "bgImageAnim", "Background");
  popupAnim = DialogParts::FindPopupAnimation(*this, "popupAnim", "Panel");
  bonusImage = DialogParts::Find(*this, "bonusImage", "Panel/BonusImage");
  bonusText = DialogParts::FindText(*this, "bonusText", "Panel/BonusText");
  doneButton = DialogParts::Find(*this, "doneButton", "Panel/DoneButton");
  bonusClip = DialogParts::ClipProp(*this, "bonusClip", "sounds/bonus");
  node().SetActive(false);
  DialogParts::WireThrottled(doneButton, [this] { ScreenExit(); });
}

void DailyHeartGiftPopupPresenter::ScreenStart() {
  node().SetActive(true);
  DialogParts::PlaySe(bonusClip);
  // Over the stamp card the card steps back and this dim takes over at once.
  const bool under = PopupStack::Enter(Token(), nullptr, nullptr);
  DialogParts::OpenAnimated(popupAnim, bgImageAnim);
  // Follows OpenAnimated, which is given the same background, so that the full dim has the last
  // word.
  if (under) DialogParts::SetDimAtOnce(bgImageAnim, true);
}

void DailyHeartGiftPopupPresenter::ScreenExit() {
  // A second tap must not leave the stack or start the close again; the flag is not reset, so each
  // popup closes once.
  if (mExiting) return;
  mExiting = true;
  if (doneButton && doneButton->button()) doneButton->button()->interactable = false;
  // The card that stepped back comes back with its own dim.
  const bool cameBack = PopupStack::Leave(Token());
  if (cameBack) DialogParts::SetDimAtOnce(bgImageAnim, false);
  DialogParts::CloseAnimated(*this, popupAnim, cameBack ? nullptr : bgImageAnim, [this] {
    if (onExitComplete) onExitComplete();
  });
}

}  // namespace vexilora
