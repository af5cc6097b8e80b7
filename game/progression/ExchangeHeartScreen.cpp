/*
 * Trades gems for hearts by row index, as the base class reports the taps, and passes taps on the
 * video button to a callback. That button gives no hearts here; whoever opened the screen handles
 * it.
 */
#include "game/progression/ExchangeHeartScreen.h"

#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "game/foundation/RecordTransaction.h"
#include "game/ui/DialogParts.h"

namespace vexilora {

engine::Node& ExchangeHeartScreen::Open(engine::Node& parent, std::function<void()> onDidExchange,
                                        std::function<void()> onDidTapCM) {
  engine::Node& screen = engine::Templates::Instantiate(TEMPLATE, parent);
  if (auto* s = screen.Get<ExchangeHeartScreen>())
    s->ScreenStart(parent, std::move(onDidExchange), std::move(onDidTapCM));
  return screen;
}

void ExchangeHeartScreen::OnLoad() {
  // Found before the base OnLoad, which ends by enabling the buttons CollectButtons returns;
  // later, cmButton would still be null there.
  cmButton = DialogParts::Find(*this, "cmButton", "Panel/CMButton");
  DialogParts::WireThrottled(cmButton, [this] {
    // Tested at the tap, since ScreenStart sets the callback after this wiring.
    if (onDidTapCM) onDidTapCM();
  });
  ExchangeScreenBase::OnLoad();
}

void ExchangeHeartScreen::ScreenStart(engine::Node& parent, std::function<void()> onDidExchange,
                                      std::function<void()> onDidTapCM_) {
  onDidTapCM = std::move(onDidTapCM_);
  Begin(parent, std::move(onDidExchange));
}

// Both tables are read at the same index: 1 gives 12 hearts for 10 gems.
void ExchangeHeartScreen::DidTapExchange(std::size_t index) {
  ExchangeHeart(HEART_NUMS[index], GEM_NUMS[index]);
}

void ExchangeHeartScreen::ExchangeHeart(std::int32_t heartNum, std::int32_t needGemNum) {
  if (!CanPay(needGemNum)) return;
  RecordTransaction transaction;
  userModel.IncrementHearts(heartNum);
  userModel.DecrementGems(needGemNum);
  transaction.Commit();
  // Coins are untouched by this trade, so only the gems and the rates' looks are redrawn.
  RefreshGems();
  if (onDidExchange) onDidExchange();
}

}  // namespace vexilora
