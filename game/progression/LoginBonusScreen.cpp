/*
 * Shows the stamp card and leads from its done button through the reward popup to its own close.
 * ScreenStart draws the card from the record it is given, and DidTapDone hands over to
 * LoginBonusPopupPresenter, whose exit callback brings control back to ScreenExit. The seals
 * collected in OnLoad are indexed by day number, which both the stamps and the today mark rely on.
 */
#include "game/progression/LoginBonusScreen.h"

#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Node.h"
#include "game/progression/LoginBonusModel.h"
#include "game/progression/LoginBonusPopupPresenter.h"
#include "game/ui/DialogParts.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/PopupAnimation.h"

namespace vexilora {

void LoginBonusScreen::OnLoad() {
  bgImageAnim = DialogParts::FindFadeAnimation(*this, "bgImageAnim", "Background");
  popupAnim = DialogParts::FindPopupAnimation(*this, "popupAnim", "Card");
  endDateText = DialogParts::FindText(*this, "endDateText", "Card/EndDateText");
  sealRoot = DialogParts::Find(*this, "sealRoot", "Card/SealRoot");
  doneButton = DialogParts::Find(*this, "doneButton", "Card/DoneButton");
  todayMark = DialogParts::Find(*this, "todayMark", "Card/TodayMark");

  node().SetActive(false);
  node().SetPosition({0.0f, 0.0f});
  EableUI(true);

  seals.clear();
  if (sealRoot) {
    for (int i = 1; i <= LoginBonusModel::MAX_LOGIN_BONUS_NUM; ++i) {
      auto* seal = sealRoot->Find("Image" + std::to_string(i));
      if (seal) seal->SetActive(false);
      // A missing stamp is stored as null rather than left out, so that seals[i] stays the slot of
      // day i; Image1 is day 0.
      seals.push_back(seal);
    }
  }
  DialogParts::WireThrottled(doneButton, [this] { DidTapDone(); });
}

void LoginBonusScreen::ScreenStart(const LoginBonusEntity& loginBonus) {
  node().SetActive(true);
  // DidTapDone leaves the button disabled, so each start has to enable it again.
  EableUI(true);
  UpdateUI(loginBonus);
  if (bgImageAnim) bgImageAnim->Open();
  if (popupAnim) popupAnim->Open();
}

void LoginBonusScreen::UpdateUI(const LoginBonusEntity& loginBonus) {
  if (endDateText) endDateText->value = LoginBonusModel::GetEndDateText(engine::Clock::Instance().LocalNow());
  // The days collected before today's.
  for (std::size_t i = 0; i < seals.size(); ++i) {
    // With bonusItemId 3, the slots 0, 1 and 2 are stamped; with 25, all of them.
    if (seals[i]) seals[i]->SetActive(static_cast<std::int64_t>(i) < loginBonus.bonusItemId);
  }
  // The slot of the day on offer; none once the card is full.
  if (todayMark) {
    const int day = loginBonus.bonusItemId;
    engine::Node* slot = nullptr;
    // With bonusItemId 3 this is seals[3], the node Image4, the first slot without a stamp.
    if (day >= 0 && static_cast<std::size_t>(day) < seals.size()) slot = seals[static_cast<std::size_t>(day)];
    todayMark->SetActive(slot != nullptr);
    if (slot) todayMark->SetPosition(slot->position());
  }
}

void LoginBonusScreen::EableUI(bool enable) {
  if (doneButton && doneButton->button()) doneButton->button()->interactable = enable;
}

void LoginBonusScreen::DidTapDone() {
  // Disabled before the popup is created, so a second tap cannot open another one.
  EableUI(false);
  // Over everything on the screen, the card included.
  engine::Node& parent = node().parent() ? *node().parent() : node();
  engine::Node& popup = LoginBonusPopupPresenter::Show(parent);
  const engine::LifeToken token = Token();
  if (auto* presenter = popup.Get<LoginBonusPopupPresenter>()) {
    // The popup normally hangs under the card's parent and can outlive the card, hence the token
    // test.
    presenter->onExitComplete = [this, token] {
      if (!engine::IsExpired(token)) ScreenExit();
    };
  } else {
    // With no presenter, nothing would call back later and the card would stay up with its button
    // disabled, so it closes at once.
    ScreenExit();
  }
}

void LoginBonusScreen::ScreenExit() {
  // The callback runs while the card is still active; the card is hidden only once it returns.
  if (onExitComplete) onExitComplete();
  node().SetActive(false);
}

}  // namespace vexilora
