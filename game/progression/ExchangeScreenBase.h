#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Components.h"
#include "engine/media/AudioSource.h"
#include "game/progression/UserModel.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class FadeAnimation;
class PopupAnimation;

// What the coin and the heart exchange share: a dimmed background
// ("Background", FadeAnimation) under a panel ("Panel", PopupAnimation) with
// the coins and gems held ("Panel/Holdings/CoinNumText", ".../GemNumText"),
// one row per rate ("Panel/Row1" …) whose button ("ExchangeButton") shows
// its gem price ("ExchangeButton/GemNumText"), and a close button
// ("Panel/CloseButton"). Every button takes one tap per throttle window.
// Clips: props "doneClip" (default "sounds/coin") and "failedClip"
// ("sounds/wrong").
class ExchangeScreenBase : public engine::Behaviour {
 public:
  void OnLoad() override;

  // Fades the background out and closes the panel; then the screen is
  // hidden and destroyed. Only the first call closes.
  void ScreenExit();
  // Makes every button of the screen usable or not.
  void EableUI(bool enable);

  engine::Node* canvas = nullptr;
  std::function<void()> onDidExchange;
  engine::Text* coinNumText = nullptr;
  engine::Text* gemNumText = nullptr;
  std::vector<engine::Text*> gemNumTexts;
  std::vector<engine::Node*> exchangeButton;
  engine::Node* closeButton = nullptr;
  engine::AudioClip doneClip;
  engine::AudioClip failedClip;
  FadeAnimation* bgImageAnim = nullptr;
  PopupAnimation* popupAnim = nullptr;
  UserModel userModel;

  bool exiting() const { return mExiting; }

 protected:
  // Rates of the screen, entry i for button i.
  virtual const std::vector<std::int32_t>& GemNums() const = 0;
  // Button i was tapped.
  virtual void DidTapExchange(std::size_t index) = 0;
  // Buttons of the screen beyond the rows and the close button.
  virtual void CollectButtons(std::vector<engine::Node*>& /*out*/) {}

  // The shared part of ScreenStart: keeps the parent and the callback,
  // shows the screen and plays its entrance.
  void Begin(engine::Node& parent, std::function<void()> onExchanged);
  // With enough gems, plays the done clip and returns true; otherwise plays
  // the failed clip, opens the not-enough-gems popup and returns false.
  bool CanPay(std::int32_t needGemNum);
  // Shows the coins and gems held; the rates the gems do not reach look
  // disabled.
  void RefreshCoins();
  void RefreshGems();

 private:
  bool mExiting = false;
  // Each rate button's look in the layout, the one a reachable rate wears.
  std::vector<std::optional<engine::PanelStyle>> mButtonLooks;
};

}  // namespace vexilora
