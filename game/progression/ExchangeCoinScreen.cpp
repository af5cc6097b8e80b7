/*
 * Trades gems for coins: the base class reports a tapped row by index, and ExchangeCoin checks the
 * price, books the trade and refreshes the display.
 */
#include "game/progression/ExchangeCoinScreen.h"

#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "game/foundation/RecordTransaction.h"

namespace vexilora {

engine::Node& ExchangeCoinScreen::Open(engine::Node& parent, std::function<void()> onDidExchange) {
  engine::Node& screen = engine::Templates::Instantiate(TEMPLATE, parent);
  if (auto* s = screen.Get<ExchangeCoinScreen>()) s->ScreenStart(parent, std::move(onDidExchange));
  return screen;
}

void ExchangeCoinScreen::ScreenStart(engine::Node& parent, std::function<void()> onDidExchange) {
  Begin(parent, std::move(onDidExchange));
}

// The base wires one button per GEM_NUMS entry, so COIN_NUMS must be as long. Index 0 gives 6000
// coins for 10 gems.
void ExchangeCoinScreen::DidTapExchange(std::size_t index) {
  ExchangeCoin(COIN_NUMS[index], GEM_NUMS[index]);
}

void ExchangeCoinScreen::ExchangeCoin(std::int32_t coinNum, std::int32_t needGemNum) {
  if (!CanPay(needGemNum)) return;
  // One commit for both sides, so coins are not kept without the gems being spent.
  RecordTransaction transaction;
  userModel.IncrementCoins(coinNum);
  userModel.DecrementGems(needGemNum);
  transaction.Commit();
  RefreshCoins();
  RefreshGems();
  if (onDidExchange) onDidExchange();
}

}  // namespace vexilora
