/*
 * Runs the frame of an exchange screen, while the derived class supplies the prices and the trade.
 * OnLoad finds the parts and wires the buttons, Begin shows the screen, and a tap goes to
 * DidTapExchange, whose trade asks CanPay first and calls the refresh methods afterwards. The
 * lists of buttons, price texts and looks share the index of GemNums, so their order must stay
 * matched.
 */
#include "game/progression/ExchangeScreenBase.h"

#include <cmath>
#include <string>

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "game/common/ViewHelpers.h"
#include "game/ui/DialogParts.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/Popup.h"
#include "game/ui/PopupAnimation.h"

namespace vexilora {

namespace {

// How a rate out of reach is drawn.
constexpr float SHORT_OPACITY = 0.6f;
constexpr float SHORT_SATURATION = 0.5f;

// The colour with its saturation scaled down, towards its own grey.
engine::Color Desaturated(engine::Color c) {
  // Each channel moves halfway to the grey: 200, 100, 0 has grey 118.5 and becomes 159, 109, 59.
  // Alpha is kept.
  const float grey = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  auto mix = [grey](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::lround(grey + (v - grey) * SHORT_SATURATION));
  };
  return engine::Color{mix(c.r), mix(c.g), mix(c.b), c.a};
}

}  // namespace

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

  const auto& gems = GemNums();
  // Sized up front with nulls, so a missing row leaves a gap instead of shifting the later rates.
  gemNumTexts.assign(gems.size(), nullptr);
  exchangeButton.assign(gems.size(), nullptr);
  for (std::size_t i = 0; i < gems.size(); ++i) {
    auto* row = node().Find("Panel/Row" + std::to_string(i + 1));
    if (!row) continue;
    exchangeButton[i] = row->Find("ExchangeButton");
    gemNumTexts[i] = views::TextAt(*row, "ExchangeButton/GemNumText");
    views::SetText(gemNumTexts[i], std::to_string(gems[i]));
    DialogParts::WireThrottled(exchangeButton[i], [this, i] { DidTapExchange(i); });
  }
  // Copied before the first RefreshGems paints the buttons; taken later, a faded look could be
  // kept as the normal one.
  mButtonLooks.assign(gems.size(), std::nullopt);
  for (std::size_t i = 0; i < gems.size(); ++i)
    if (exchangeButton[i] && exchangeButton[i]->panel()) mButtonLooks[i] = *exchangeButton[i]->panel();
  RefreshCoins();
  RefreshGems();
  DialogParts::WireThrottled(closeButton, [this] {
    views::PlayPopupClose();
    ScreenExit();
  });
  EableUI(true);
}

// The parent is kept because CanPay opens its popup there rather than inside this screen.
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
  // A copy, so the close button and the extras do not end up among the rates in exchangeButton.
  std::vector<engine::Node*> buttons = exchangeButton;
  buttons.push_back(closeButton);
  CollectButtons(buttons);
  for (auto* b : buttons) views::SetInteractable(b, enable);
}

// Holding exactly the price is enough. No gems are taken here: the caller must book the trade
// itself, after the done clip has already started.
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
  // A rate the gems held do not reach looks disabled (half the saturation,
  // 60 % opacity) but still answers a tap, with the not-enough-gems popup.
  const auto& gems = GemNums();
  for (std::size_t i = 0; i < exchangeButton.size() && i < gems.size(); ++i) {
    engine::Node* button = exchangeButton[i];
    if (!button) continue;
    // With 15 gems, prices 5, 10 and 15 are within reach and 30 and 60 are not.
    const bool reachable = userModel.Entity().gemNum >= gems[i];
    button->SetOpacity(reachable ? 1.0f : SHORT_OPACITY);
    if (i < mButtonLooks.size() && mButtonLooks[i] && button->panel()) {
      // Starts from the saved look each time, so repeated refreshes do not fade the colours
      // further and a rate back within reach regains its own.
      engine::PanelStyle look = *mButtonLooks[i];
      if (!reachable) {
        look.fill = Desaturated(look.fill);
        if (look.gradientTop) look.gradientTop = Desaturated(*look.gradientTop);
        if (look.gradientBottom) look.gradientBottom = Desaturated(*look.gradientBottom);
      }
      *button->panel() = look;
    }
  }
}

}  // namespace vexilora
