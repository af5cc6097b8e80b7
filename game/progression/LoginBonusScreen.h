#pragma once

#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/progression/LoginBonusEntity.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class FadeAnimation;
class PopupAnimation;

// The login bonus stamp card (template "LoginBonusScreen", placed hidden on
// the top screen). It shows the month's period and a stamp on every day
// already collected; done opens the day's reward popup and, once that has
// closed, closes the card. A popup opened over it puts it aside until that
// closes (PopupStack), and today's stamp lands on the day on offer once the
// card is open.
//
// Parts: "Background" (FadeAnimation), "Card" (PopupAnimation) with
// "Card/EndDateText", "Card/SealRoot" holding the stamps "Image1" …
// "Image25", "Card/TodayMark" (optional: the ring around the slot of the
// day on offer), "Card/TodayStamp" (optional: the stamp that lands there)
// and "Card/DoneButton".
class LoginBonusScreen : public engine::Behaviour {
 public:
  void OnLoad() override;

  void ScreenStart(const LoginBonusEntity& loginBonus);
  // Calls onExitComplete and hides the card.
  void ScreenExit();
  void UpdateUI(const LoginBonusEntity& loginBonus);
  void EableUI(bool enable);

  std::function<void()> onExitComplete;
  engine::Text* endDateText = nullptr;
  engine::Node* sealRoot = nullptr;
  engine::Node* doneButton = nullptr;
  std::vector<engine::Node*> seals;
  engine::Node* todayMark = nullptr;
  engine::Node* todayStamp = nullptr;
  FadeAnimation* bgImageAnim = nullptr;
  PopupAnimation* popupAnim = nullptr;

 private:
  void DidTapDone();
  // Today's stamp drops onto the slot of the day on offer.
  void StampToday(engine::Node* slot);
};

}  // namespace vexilora
