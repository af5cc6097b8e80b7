#pragma once

#include "engine/core/Behaviour.h"
#include "game/progression/UserModel.h"

namespace engine {
class Node;
class Text;
class FillBar;
}  // namespace engine

namespace vexilora {

// The strip at the top of the main screens: level, experience gauge with
// its percent, level title, coins and gems. The coin button opens the coin
// exchange; the profile button, shown on the top screen only, opens the
// profile screen. Redrawn from the user record by UpdateParams().
//
// Children: "LevelBadge/LevelText", "Gauge/Fill" (a fill bar),
// "Gauge/PercentText", "TitleText", "Coin/CoinText", "Coin" (the coin
// button), "Gem/GemText", "ProfileButton".
class Header : public engine::Behaviour {
 public:
  void OnLoad() override;
  void OnStart() override;

  // Redraws the header from the user record.
  void UpdateParams();
  void SetupButtons();
  // Opens the coin exchange on the screen, redrawing the header after each
  // exchange.
  void DidTapCoin();

  // The gauge's percent for `expNum` of a level needing `needExpNum`: at
  // most 100, computed in single precision; 100 for a level that needs no
  // experience.
  static float GaugePercent(std::int32_t expNum, std::int32_t needExpNum);

  engine::Node* canvas = nullptr;
  engine::Text* levelText = nullptr;
  engine::Text* levelGaugeText = nullptr;
  engine::FillBar* levelGaugeFillImage = nullptr;
  engine::Text* titleText = nullptr;
  engine::Text* coinText = nullptr;
  engine::Text* gemText = nullptr;
  engine::Node* coinButton = nullptr;
  engine::Node* profileButton = nullptr;
  UserModel userModel;
};

}  // namespace vexilora
