#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/progression/ExchangeScreenBase.h"

namespace vexilora {

// Turns gems into hearts at five fixed rates, and offers a rewarded video
// for one heart (template "ExchangeHeartScreen"; the video button is
// "Panel/CMButton"). Hearts bought here are not capped.
class ExchangeHeartScreen : public ExchangeScreenBase {
 public:
  static constexpr int EXCHANGE_BUTTON_NUM = 5;
  static constexpr const char* TEMPLATE = "ExchangeHeartScreen";

  const std::vector<std::int32_t> HEART_NUMS{5, 12, 20, 50, 110};
  const std::vector<std::int32_t> GEM_NUMS{5, 10, 15, 30, 60};

  // Creates the screen under `parent` (the screen's canvas) and starts it.
  static engine::Node& Open(engine::Node& parent, std::function<void()> onDidExchange,
                            std::function<void()> onDidTapCM);

  void OnLoad() override;

  void ScreenStart(engine::Node& parent, std::function<void()> onDidExchange,
                   std::function<void()> onDidTapCM);
  // Gives `heartNum` hearts for `needGemNum` gems; with too few gems, the
  // not-enough-gems popup and nothing changes. The screen stays open.
  void ExchangeHeart(std::int32_t heartNum, std::int32_t needGemNum);

  std::function<void()> onDidTapCM;
  engine::Node* cmButton = nullptr;

 protected:
  const std::vector<std::int32_t>& GemNums() const override { return GEM_NUMS; }
  void DidTapExchange(std::size_t index) override;
  void CollectButtons(std::vector<engine::Node*>& out) override { out.push_back(cmButton); }
};

}  // namespace vexilora
