/*
 * Carries the common life of an exchange screen, while the derived class supplies prices and the
 * purchase itself. OnLoad finds the parts, fills one row per price and leaves the screen hidden;
 * Begin then stores parent and callback and opens it. Taps go to DidTapExchange, whose override is
 * expected to ask CanPay before touching the wallet.
 */
#include "game/progression/ExchangeScreenBase.h"

#include <string>

#include "engine/core/Node.h"
#include "game/progression/ViewHelpers.h"
#include "game/ui/DialogParts.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/Popup.h"
#include "game/ui/PopupAnimation.h"

namespace vexilora {

void ExchangeScreenBase::OnLoad() {
  popupAnim = DialogParts::FindPopupAnimation(*this, "popupAnim", "Panel");
  bgImageAnim = DialogParts::FindFadeAnimation(*this, "bgImageAnim", "Background");
  coinNumText = DialogParts::FindText(*this, "coinNumText", "Panel/Holdings/CoinNumText");
  gemNumText = DialogParts::FindText(*this, "gemNumText", "Panel/Holdings/GemNumText");
  closeButton = DialogParts::Find(*this, "closeButton", "Panel/CloseButton");
  doneClip = DialogParts::ClipProp(*this, "doneClip", "sounds/coin");
  failedClip = DialogParts::ClipProp(*this, "failedClip", "sounds/wrong");

  // Hidden and centred until started.
  node().SetActive(false);
  node().SetPosition({0.0f, 0.0f});

  RefreshCoins();
  RefreshGems();
  const auto& gems = GemNums();
  // Sized up front with nulls, so a row absent from the layout leaves a gap and the later entries
  // keep the index of their price.
  gemNumTexts.assign(gems.size(), nullptr);
  exchangeButton.assign(gems.size(), nullptr);
  for (std::size_t i = 0; i < gems.size(); ++i) {
    auto* row = node().Find("Panel/Row" + std::to_string(i + 1));
    if (!row) continue;
    exchangeButton[i] = row->Find("ExchangeButton");
    gemNumTexts[i] = views::TextAt(*row, "ExchangeButton/GemNumText");
    views::SetText(gemNumTexts[i], std::to_string(gems[i]));
    // The index is captured by value because the tap comes long after the loop has ended.
    DialogParts::WireThrottled(exchangeButton[i], [this, i] { DidTapExchange(i); });
  }
  DialogParts::WireThrottled(closeButton, [this] {
    views::PlayPopupClose();
    ScreenExit();
  });
  // Comes last because it works on the buttons collected above.
  EableUI(true);
}

void ExchangeScreenBase::Begin(engine::Node& parent, std::function<void()> onExchanged) {
  canvas = &parent;
  onDidExchange = std::move(onExchanged);
  node().SetActive(true);
  DialogParts::OpenAnimated(popupAnim, bgImageAnim);
}

void ExchangeScreenBase::ScreenExit() {
  if (mExiting) return;
  mExiting = true;
  EableUI(false);
  DialogParts::CloseAnimated(*this, popupAnim, bgImageAnim, {});
}

void ExchangeScreenBase::EableUI(bool enable) {
  // A copy, so the extra buttons added below do not end up among the exchange rows.
  std::vector<engine::Node*> buttons = exchangeButton;
  buttons.push_back(closeButton);
  CollectButtons(buttons);
  for (auto* b : buttons) views::SetInteractable(b, enable);
}

// Only checks the balance; the caller deducts. Holding exactly the price is enough: 30 gems pay
// for a 30 gem row, 29 do not.
bool ExchangeScreenBase::CanPay(std::int32_t needGemNum) {
  if (userModel.Entity().gemNum < needGemNum) {
    DialogParts::PlaySe(failedClip);
    Popup::OpenNoGemPopup(canvas ? *canvas : node(), nullptr);
    return false;
  }
  DialogParts::PlaySe(doneClip);
  return true;
}

void ExchangeScreenBase::RefreshCoins() {
  views::SetText(coinNumText, std::to_string(userModel.Entity().coinNum));
}

void ExchangeScreenBase::RefreshGems() {
  views::SetText(gemNumText, std::to_string(userModel.Entity().gemNum));
}

}  // namespace vexilora
