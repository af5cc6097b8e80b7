#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Behaviour.h"
#include "game/progression/UserModel.h"

namespace engine {
class Image;
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class FadeAnimation;
class PopupAnimation;

// The paid level-up offer of the results screen (template "LevelupScreen",
// placed hidden in the scene). It shows the current and the next level and,
// for levels that cost coins, the price with a button to the coin exchange.
// Yes closes it only when the coins held pay for the level; no closes it;
// onDidExit tells which of the two closed it.
//
// Parts: "Background" (FadeAnimation), "Popup" (PopupAnimation) with
// "Popup/BaseImage", "Popup/YesButton", "Popup/NoButton", the group
// "Popup/NotNeedCoin" ("LevelIdText", "NextLevelIdText") and the group
// "Popup/NeedCoin" ("LevelIdText", "NextLevelIdText", "NeedCoinText",
// "CoinButton").
class LevelupScreen : public engine::Behaviour {
 public:
  static constexpr const char* NEED_COIN_BASE = "images/popup/levelopen_base";
  static constexpr const char* NOT_NEED_COIN_BASE = "images/popup/levelopen_base_lv1-5";

  void OnLoad() override;

  void ScreenStart(std::int32_t currentLevelId, std::int32_t needCoinNum);
  // Fades out and shrinks the popup, then calls onDidExit(isTapYes) and hides.
  void ScreenExit();

  // Shown from ScreenStart until its close has finished.
  bool IsShown() const;

  std::function<void()> onStartComplete;
  std::function<void(bool)> onDidExit;
  std::function<void()> onDidTapYes;
  std::function<void()> onDidTapNo;
  std::function<void()> onDidTapCoin;
  std::function<void()> onFailedTapYes;
  FadeAnimation* bgImageAnim = nullptr;
  PopupAnimation* popupAnim = nullptr;
  engine::Image* baseImage = nullptr;
  engine::Node* yesButton = nullptr;
  engine::Node* noButton = nullptr;
  engine::Node* coinButton = nullptr;
  engine::Node* notNeedCoin = nullptr;
  engine::Text* levelIdText = nullptr;
  engine::Text* nextLevelIdText = nullptr;
  engine::Node* needCoin = nullptr;
  engine::Text* levelIdText2 = nullptr;
  engine::Text* nextLevelIdText2 = nullptr;
  engine::Text* needCoinText = nullptr;
  UserModel userModel;
  bool isTapYes = true;

 private:
  void SetupButtons();
  void DidTapYes();
  void DidTapNo();
  void DidTapCoin();

  bool mButtonsSetUp = false;
  bool mClosing = false;
};

}  // namespace vexilora
