/*
 * Runs one showing of the level-up offer from opening to answer. ScreenStart picks the free or the
 * paid group by the price and opens the popup; yes or no sets isTapYes and goes through
 * ScreenExit, which reports the answer once the popup has closed. mClosing blocks further taps in
 * between. The owner's callbacks are optional, and so are the animations: without the popup's,
 * start and exit are reported at once.
 */
#include "game/progression/LevelupScreen.h"

#include <string>

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "game/common/ViewHelpers.h"
#include "game/ui/DialogParts.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/PopupAnimation.h"

namespace vexilora {

namespace {
std::string LevelLabel(std::int32_t levelId) { return "Lv " + std::to_string(levelId); }
}  // namespace

void LevelupScreen::OnLoad() {
  bgImageAnim = DialogParts::FindFadeAnimation(*this, "bgImageAnim", "Background");
  popupAnim = DialogParts::FindPopupAnimation(*this, "popupAnim", "Popup");
  if (auto* base = DialogParts::Find(*this, "baseImage", "Popup/BaseImage"))
    baseImage = base->image() ? base->image() : &base->AddImage();
  yesButton = DialogParts::Find(*this, "yesButton", "Popup/YesButton");
  noButton = DialogParts::Find(*this, "noButton", "Popup/NoButton");
  coinButton = DialogParts::Find(*this, "coinButton", "Popup/NeedCoin/CoinButton");
  notNeedCoin = DialogParts::Find(*this, "notNeedCoin", "Popup/NotNeedCoin");
  levelIdText = DialogParts::FindText(*this, "levelIdText", "Popup/NotNeedCoin/LevelIdText");
  nextLevelIdText = DialogParts::FindText(*this, "nextLevelIdText", "Popup/NotNeedCoin/NextLevelIdText");
  needCoin = DialogParts::Find(*this, "needCoin", "Popup/NeedCoin");
  levelIdText2 = DialogParts::FindText(*this, "levelIdText2", "Popup/NeedCoin/LevelIdText");
  nextLevelIdText2 = DialogParts::FindText(*this, "nextLevelIdText2", "Popup/NeedCoin/NextLevelIdText");
  needCoinText = DialogParts::FindText(*this, "needCoinText", "Popup/NeedCoin/NeedCoinText");
  node().SetActive(false);
  node().SetPosition({0.0f, 0.0f});
}

bool LevelupScreen::IsShown() const { return node().active(); }

void LevelupScreen::SetupButtons() {
  // ScreenStart comes here at each showing, so the flag keeps the handlers from being added twice.
  if (mButtonsSetUp) return;
  mButtonsSetUp = true;
  DialogParts::WireThrottled(yesButton, [this] { DidTapYes(); });
  DialogParts::WireThrottled(noButton, [this] { DidTapNo(); });
  if (coinButton && coinButton->button()) coinButton->button()->OnClick([this] { DidTapCoin(); });
}

void LevelupScreen::ScreenStart(std::int32_t currentLevelId, std::int32_t needCoinNum) {
  SetupButtons();
  node().SetActive(true);
  node().SetAsLastSibling();
  // Clears what the last showing left; a ScreenExit called without a tap therefore reports yes.
  isTapYes = true;
  mClosing = false;
  // ScreenStart(7, 500) fills the paid group with "Lv 7", "Lv 8" and "500"; a price of 0 shows the
  // other group, which has texts of its own.
  const bool paid = needCoinNum != 0;
  if (needCoin) needCoin->SetActive(paid);
  if (notNeedCoin) notNeedCoin->SetActive(!paid);
  if (baseImage) baseImage->sprite = paid ? NEED_COIN_BASE : NOT_NEED_COIN_BASE;
  if (paid) {
    views::SetText(levelIdText2, LevelLabel(currentLevelId));
    views::SetText(nextLevelIdText2, LevelLabel(currentLevelId + 1));
    views::SetText(needCoinText, std::to_string(needCoinNum));
  } else {
    views::SetText(levelIdText, LevelLabel(currentLevelId));
    views::SetText(nextLevelIdText, LevelLabel(currentLevelId + 1));
  }
  const engine::LifeToken self = Token();
  if (popupAnim) {
    popupAnim->Open([this, self] {
      // The token is tested first because the animation may finish after this object is gone, when
      // even reading onStartComplete would be invalid.
      if (!engine::IsExpired(self) && onStartComplete) onStartComplete();
    });
  } else if (onStartComplete) {
    onStartComplete();
  }
  if (bgImageAnim) bgImageAnim->Open();
}

void LevelupScreen::DidTapYes() {
  if (mClosing) return;
  // Holding exactly the price is enough. The price is read from userModel, not from ScreenStart's
  // argument, and this method itself takes no coins. Too few coins leave the popup open, so yes
  // can be tapped again later.
  if (userModel.Entity().coinNum >= userModel.GetLevelInfo().needCoinNum) {
    isTapYes = true;
    if (onDidTapYes) onDidTapYes();
    ScreenExit();
  } else if (onFailedTapYes) {
    onFailedTapYes();
  }
}

void LevelupScreen::DidTapNo() {
  if (mClosing) return;
  isTapYes = false;
  if (onDidTapNo) onDidTapNo();
  ScreenExit();
}

void LevelupScreen::DidTapCoin() {
  if (mClosing) return;
  views::PlayPopupOpen();
  if (onDidTapCoin) onDidTapCoin();
}

void LevelupScreen::ScreenExit() {
  // Yes and no have throttles of their own: whichever closes the popup
  // first decides, and the answer is reported once.
  if (mClosing || !node().active()) return;
  mClosing = true;
  const bool chosen = isTapYes;
  const engine::LifeToken self = Token();
  auto finish = [this, self, chosen] {
    if (engine::IsExpired(self)) return;
    // The popup is hidden before onDidExit runs, so a callback that calls ScreenStart again is not
    // undone by the hiding.
    mClosing = false;
    node().SetActive(false);
    if (onDidExit) onDidExit(chosen);
  };
  if (bgImageAnim) bgImageAnim->Close();
  if (popupAnim)
    popupAnim->Close(finish);
  else
    finish();
}

}  // namespace vexilora
