/*
 * Shows the player's level, experience gauge, title, coins and gems, and wires the coin and
 * profile buttons. OnLoad finds the parts, then OnStart wires and fills them. The numbers are not
 * watched: UpdateParams rereads them at the start and after a coin exchange, and other changes
 * need another call.
 */
#include "game/progression/Header.h"

#include <algorithm>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/common/ViewHelpers.h"
#include "game/foundation/AppManager.h"
#include "game/progression/ExchangeCoinScreen.h"

namespace vexilora {

void Header::OnLoad() {
  canvas = &engine::SceneManager::Canvas();
  levelText = views::TextAt(node(), "LevelBadge/LevelText");
  levelGaugeText = views::TextAt(node(), "Gauge/PercentText");
  if (auto* fill = node().Find("Gauge/Fill")) levelGaugeFillImage = fill->fillBar();
  titleText = views::TextAt(node(), "TitleText");
  coinText = views::TextAt(node(), "Coin/CoinText");
  gemText = views::TextAt(node(), "Gem/GemText");
  coinButton = node().Find("Coin");
  profileButton = node().Find("ProfileButton");
}

void Header::OnStart() {
  SetupButtons();
  UpdateParams();
}

void Header::SetupButtons() {
  if (profileButton) {
    const bool onTop = engine::SceneManager::CurrentName() == "Top";
    profileButton->SetActive(onTop);
    if (auto* button = profileButton->button()) {
      // Cleared first, so calling SetupButtons again does not make one tap run two handlers.
      button->RemoveAllListeners();
      button->OnClick([] {
        views::PlayClick();
        // Noted before Load, while the current name is still that of the scene being left.
        AppManager::SetPrevSceneName(engine::SceneManager::CurrentName());
        engine::SceneManager::Load("Profile");
      });
    }
  }
  if (coinButton && coinButton->button()) {
    coinButton->button()->RemoveAllListeners();
    coinButton->button()->OnClick([this] { DidTapCoin(); });
  }
}

void Header::DidTapCoin() {
  views::PlayPopupOpen();
  if (!canvas) return;
  // The exchange screen hangs under the canvas, not under this header, so its callback may come
  // after the header is gone; the token guards the captured pointer.
  const engine::LifeToken token = Token();
  ExchangeCoinScreen::Open(*canvas, [this, token] {
    if (!engine::IsExpired(token)) UpdateParams();
  });
}

// 30 of 40 gives 75, and 50 of 40 is held at 100. A need of 0 or less counts as full, which also
// avoids dividing by zero.
float Header::GaugePercent(std::int32_t expNum, std::int32_t needExpNum) {
  if (needExpNum <= 0) return 100.0f;
  const float p = static_cast<float>(expNum) * 100.0f / static_cast<float>(needExpNum);
  return std::clamp(p, 0.0f, 100.0f);
}

void Header::UpdateParams() {
  auto& user = userModel.Entity();
  const LevelInfo level = userModel.GetLevelInfo();
  const float p = GaugePercent(user.expNum, level.needExpNum);
  views::SetText(levelText, "Lv " + std::to_string(user.levelId));
  // The cast drops the fraction: 199 of 200 reads 99%, while the bar gets 0.995.
  views::SetText(levelGaugeText, std::to_string(static_cast<int>(p)) + "%");
  if (levelGaugeFillImage) levelGaugeFillImage->SetAmount(p / 100.0f);
  views::SetText(titleText, level.title);
  views::SetText(coinText, std::to_string(user.coinNum));
  views::SetText(gemText, std::to_string(user.gemNum));
}

}  // namespace vexilora
