#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/progression/ExchangeScreenBase.h"

namespace vexilora {

// Turns gems into coins at six fixed rates (template "ExchangeCoinScreen").
// The coin amounts of the rows are written in the layout and agree with
// COIN_NUMS.
class ExchangeCoinScreen : public ExchangeScreenBase {
 public:
  static constexpr int EXCHANGE_BUTTON_NUM = 6;
  static constexpr const char* TEMPLATE = "ExchangeCoinScreen";

  const std::vector<std::int32_t> COIN_NUMS{6000, 12600, 19200, 39600, 86400, 195600};
  const std::vector<std::int32_t> GEM_NUMS{10, 20, 30, 60, 120, 250};

  // Creates the screen under `parent` (the screen's canvas) and starts it.
  static engine::Node& Open(engine::Node& parent, std::function<void()> onDidExchange);

  void ScreenStart(engine::Node& parent, std::function<void()> onDidExchange);
  // Gives `coinNum` coins for `needGemNum` gems; with too few gems, the
  // not-enough-gems popup and nothing changes. The screen stays open.
  void ExchangeCoin(std::int32_t coinNum, std::int32_t needGemNum);

 protected:
  const std::vector<std::int32_t>& GemNums() const override { return GEM_NUMS; }
  void DidTapExchange(std::size_t index) override;
};

}  // namespace vexilora
