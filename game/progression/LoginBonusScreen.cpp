#include "game/progression/LoginBonusScreen.h"

#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Node.h"
#include "engine/core/Tween.h"
#include "game/progression/LoginBonusModel.h"
#include "game/progression/LoginBonusPopupPresenter.h"
#include "game/ui/Anime.h"
#include "game/ui/DialogParts.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/PopupAnimation.h"
#include "game/ui/PopupStack.h"

namespace vexilora {

namespace {

// How much bigger today's stamp is before it lands.
constexpr float kStampLift = 1.8f;

}  // namespace

void LoginBonusScreen::OnLoad() {
  bgImageAnim = DialogParts::FindFadeAnimation(*this, "bgImageAnim", "Background");
  popupAnim = DialogParts::FindPopupAnimation(*this, "popupAnim", "Card");
  endDateText = DialogParts::FindText(*this, "endDateText", "Card/EndDateText");
  sealRoot = DialogParts::Find(*this, "sealRoot", "Card/SealRoot");
  doneButton = DialogParts::Find(*this, "doneButton", "Card/DoneButton");
  todayMark = DialogParts::Find(*this, "todayMark", "Card/TodayMark");
  todayStamp = node().Find("Card/TodayStamp");
  if (todayStamp) todayStamp->SetActive(false);

  node().SetActive(false);
  node().SetPosition({0.0f, 0.0f});
  EableUI(true);

  seals.clear();
  if (sealRoot) {
    for (int i = 1; i <= LoginBonusModel::MAX_LOGIN_BONUS_NUM; ++i) {
      auto* seal = sealRoot->Find("Image" + std::to_string(i));
      if (seal) seal->SetActive(false);
      seals.push_back(seal);
    }
  }
  DialogParts::WireThrottled(doneButton, [this] { DidTapDone(); });
}

void LoginBonusScreen::ScreenStart(const LoginBonusEntity& loginBonus) {
  node().SetActive(true);
  EableUI(true);
  UpdateUI(loginBonus);
  const engine::LifeToken token = Token();
  // A popup opened over the card (the heart gift) puts it aside until it
  // closes: the card steps back and its dim gives way, then both return.
  const bool under = PopupStack::Enter(
      token,
      [this, token] {
        if (engine::IsExpired(token)) return;
        DialogParts::SetDimAtOnce(bgImageAnim, false);
        if (popupAnim) popupAnim->Close();
      },
      [this, token] {
        if (engine::IsExpired(token)) return;
        DialogParts::SetDimAtOnce(bgImageAnim, true);
        if (popupAnim) popupAnim->Open();
      });
  if (bgImageAnim) bgImageAnim->Open();
  if (under) DialogParts::SetDimAtOnce(bgImageAnim, true);
  if (popupAnim) popupAnim->Open();
}

void LoginBonusScreen::UpdateUI(const LoginBonusEntity& loginBonus) {
  if (endDateText) endDateText->value = LoginBonusModel::GetEndDateText(engine::Clock::Instance().LocalNow());
  // The days collected before today's.
  for (std::size_t i = 0; i < seals.size(); ++i) {
    if (seals[i]) seals[i]->SetActive(static_cast<std::int64_t>(i) < loginBonus.bonusItemId);
  }
  // The slot of the day on offer; none once the card is full.
  const int day = loginBonus.bonusItemId;
  engine::Node* slot = nullptr;
  if (day >= 0 && static_cast<std::size_t>(day) < seals.size()) slot = seals[static_cast<std::size_t>(day)];
  if (todayMark) {
    todayMark->SetActive(slot != nullptr);
    if (slot) todayMark->SetPosition(slot->position());
  }
  StampToday(slot);
}

void LoginBonusScreen::StampToday(engine::Node* slot) {
  if (!todayStamp) return;
  engine::Tweens::KillOn(*todayStamp);
  todayStamp->SetActive(slot != nullptr);
  if (!slot) return;
  // Lifted and clear, then pressed down onto the card once it has opened.
  todayStamp->SetPosition(slot->position());
  todayStamp->SetScale(kStampLift);
  todayStamp->SetOpacity(0.0f);
  engine::Tweens::Scale(*todayStamp, 1.0f, Anime::halfDuration).SetDelay(Anime::duration).SetEase(engine::Ease::BackOut);
  engine::Tweens::Opacity(*todayStamp, 1.0f, Anime::halfDuration).SetDelay(Anime::duration);
}

void LoginBonusScreen::EableUI(bool enable) {
  if (doneButton && doneButton->button()) doneButton->button()->interactable = enable;
}

void LoginBonusScreen::DidTapDone() {
  EableUI(false);
  // Over everything on the screen, the card included.
  engine::Node& parent = node().parent() ? *node().parent() : node();
  engine::Node& popup = LoginBonusPopupPresenter::Show(parent);
  // One card and one dim at a time: the card steps back while the reward
  // comes forward, and the reward's dim takes over from the card's at once.
  auto* presenter = popup.Get<LoginBonusPopupPresenter>();
  if (presenter) DialogParts::SetDimAtOnce(presenter->bgImageAnim, true);
  DialogParts::SetDimAtOnce(bgImageAnim, false);
  if (popupAnim) popupAnim->Close();
  const engine::LifeToken token = Token();
  if (presenter) {
    presenter->onExitComplete = [this, token] {
      if (!engine::IsExpired(token)) ScreenExit();
    };
  } else {
    ScreenExit();
  }
}

void LoginBonusScreen::ScreenExit() {
  if (onExitComplete) onExitComplete();
  node().SetActive(false);
  PopupStack::Leave(Token());
}

}  // namespace vexilora
