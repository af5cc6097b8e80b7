/*
 * Shows the current day's login reward and pays it once done is tapped. Show instantiates the
 * template and starts its presenter, which picks picture and text by the day number in the login
 * bonus record. The tap credits the user and moves the card on inside one transaction, then starts
 * the closing animation, whose end reports to onExitComplete.
 */
#include "game/progression/LoginBonusPopupPresenter.h"

#include <string>

#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "game/foundation/RecordTransaction.h"
#include "game/ui/DialogParts.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/PopupAnimation.h"

namespace vexilora {

engine::Node& LoginBonusPopupPresenter::Show(engine::Node& parent) {
  engine::Node& popup = engine::Templates::Instantiate(TEMPLATE, parent);
  if (auto* presenter = popup.Get<LoginBonusPopupPresenter>()) presenter->ScreenStart();
  return popup;
}

void LoginBonusPopupPresenter::OnLoad() {
  bgImageAnim = DialogParts::FindFadeAnimation(*this, "bgImageAnim", "Background");
  popupAnim = DialogParts::FindPopupAnimation(*this, "popupAnim", "Panel");
  bonusImage = DialogParts::Find(*this, "bonusImage", "Panel/BonusImage");
  bonusText = DialogParts::FindText(*this, "bonusText", "Panel/BonusText");
  doneButton = DialogParts::Find(*this, "doneButton", "Panel/DoneButton");
  bonusClip = DialogParts::ClipProp(*this, "bonusClip", "sounds/bonus");
  // Stays hidden until ScreenStart has a day to show.
  node().SetActive(false);
  DialogParts::WireThrottled(doneButton, [this] { DidTapDone(); });
}

void LoginBonusPopupPresenter::ScreenStart() {
  node().SetActive(true);
  DialogParts::PlaySe(bonusClip);
  const int day = loginBonusModel.Entity().bonusItemId;
  // Day 24 is the last with an entry; outside 0 … 24 the template's own picture and text stay.
  if (day >= 0 && day < LoginBonusModel::MAX_LOGIN_BONUS_NUM) {
    const auto index = static_cast<std::size_t>(day);
    if (bonusImage) {
      auto& image = bonusImage->image() ? *bonusImage->image() : bonusImage->AddImage();
      image.texture.reset();
      image.sprite = std::string(IMAGE_FOLDER) + LoginBonusModel::IMAGES[index];
    }
    if (bonusText) bonusText->value = LoginBonusModel::TEXTS[index];
  }
  DialogParts::OpenAnimated(popupAnim, bgImageAnim);
}

void LoginBonusPopupPresenter::DidTapDone() {
  // The card has already moved on by the time the popup closes, so a second payment here would
  // take the next day's bonus.
  if (mExiting) return;
  RecordTransaction transaction;
  // Must come before LoginBonusNext, because GetBonus looks the reward up by the day number that
  // call changes.
  userModel.AddLoginBonus(loginBonusModel.GetBonus());
  loginBonusModel.LoginBonusNext();
  transaction.Commit();
  ScreenExit();
}

void LoginBonusPopupPresenter::ScreenExit() {
  if (mExiting) return;
  mExiting = true;
  if (doneButton && doneButton->button()) doneButton->button()->interactable = false;
  DialogParts::CloseAnimated(*this, popupAnim, bgImageAnim, [this] {
    if (onExitComplete) onExitComplete();
  });
}

}  // namespace vexilora
