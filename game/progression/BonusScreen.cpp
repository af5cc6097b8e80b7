/*
 * Runs the reward popup as a cycle: ScreenStart shows it and enables the button after opening, a
 * tap reports through onTapDone, and ScreenExit plays the closing and reports through onDidExit. A
 * tap does not close the popup itself; the owner has to call ScreenExit. The node's active flag
 * serves as the shown state, and mClosing keeps the steps from overlapping.
 */
#include "game/progression/BonusScreen.h"

#include <algorithm>

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "game/ui/DialogParts.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/PopupAnimation.h"

namespace vexilora {

namespace {
engine::Image* ImageAt(const engine::Behaviour& owner, const char* key, const char* path) {
  auto* n = DialogParts::Find(owner, key, path);
  if (!n) return nullptr;
  // A node without an image gets one, so a null result means that the node itself was not found.
  return n->image() ? n->image() : &n->AddImage();
}
}  // namespace

void BonusScreen::OnLoad() {
  bgImageAnim = DialogParts::FindFadeAnimation(*this, "bgImageAnim", "Background");
  popupAnim = DialogParts::FindPopupAnimation(*this, "popupAnim", "Popup");
  baseImage = ImageAt(*this, "baseImage", "Popup/BaseImage");
  titleImage = ImageAt(*this, "titleImage", "Popup/TitleImage");
  bonusImage = ImageAt(*this, "bonusImage", "Popup/BonusImage");
  doneButton = DialogParts::Find(*this, "doneButton", "Popup/DoneButton");
  bonusClip = DialogParts::ClipProp(*this, "bonusClip", "sounds/bonus");

  node().SetActive(false);
  node().SetPosition({0.0f, 0.0f});
  if (bonusImage) bonusImage->sprite = DEFAULT_BONUS_SPRITE;
  DialogParts::WireThrottled(doneButton, [this] { DidTapDone(); });
}

std::string BonusScreen::BaseSprite(BonusType type) {
  return type == BonusType::Levelup ? "images/stageclear/levelup_base" : "images/stageclear/challenge_base";
}

std::string BonusScreen::TitleSprite(BonusType type) {
  return type == BonusType::Levelup ? "images/stageclear/levelup" : "images/stageclear/challenge";
}

std::string BonusScreen::BonusSprite(BonusType type, bool isWeekChallenge, int bonusId) {
  // Ids count from 0 and picture names from 1: id 0 gives levelup_bonus1.
  if (type == BonusType::Levelup) return "images/stageclear/levelup_bonus" + std::to_string(bonusId + 1);
  if (!isWeekChallenge) return "images/stageclear/challenge_bonus" + std::to_string(bonusId + 1);
  // A step beyond the ladder shows the nearest step's picture rather than
  // naming a picture that does not exist.
  const int step = std::clamp(bonusId, 0, static_cast<int>(WEEKLY_BONUS_PICTURES.size()) - 1);
  // Several steps share a picture: step 4 gives weekly_bonus3, while id 12 is clamped to 9 and
  // gives weekly_bonus6.
  return "images/stageclear/weekly_bonus" + std::to_string(WEEKLY_BONUS_PICTURES[static_cast<std::size_t>(step)]);
}

bool BonusScreen::IsShown() const { return node().active(); }

void BonusScreen::ScreenStart(BonusType type_, bool isWeekChallenge, int bonusId_) {
  node().SetActive(true);
  node().SetAsLastSibling();
  DialogParts::PlaySe(bonusClip);
  type = type_;
  bonusId = bonusId_;
  mClosing = false;
  if (baseImage) baseImage->sprite = BaseSprite(type);
  if (titleImage) {
    titleImage->sprite = TitleSprite(type);
    titleImage->SetNativeSize();
  }
  if (bonusImage) bonusImage->sprite = BonusSprite(type, isWeekChallenge, bonusId);

  // Taps count once the popup stands at its full size.
  EableUI(false);
  const engine::LifeToken self = Token();
  if (popupAnim) {
    popupAnim->Open([this, self] {
      // The token is tested first, because reading mClosing through a destroyed screen would be
      // invalid. The mClosing test keeps the button off when ScreenExit was called during the
      // opening.
      if (!engine::IsExpired(self) && !mClosing) EableUI(true);
    });
  } else {
    EableUI(true);
  }
  if (bgImageAnim) bgImageAnim->Open();
}

void BonusScreen::EableUI(bool enable) {
  if (doneButton && doneButton->button()) doneButton->button()->interactable = enable;
}

void BonusScreen::DidTapDone() {
  if (mClosing) return;
  // Disabled before reporting, so that one showing does not report the same reward twice.
  EableUI(false);
  if (onTapDone) onTapDone(type);
}

void BonusScreen::ScreenExit() {
  if (mClosing || !node().active()) return;
  mClosing = true;
  EableUI(false);
  // Copied now, because the type member can change before the animation ends.
  const BonusType shown = type;
  const engine::LifeToken self = Token();
  auto finish = [this, self, shown] {
    if (engine::IsExpired(self)) return;
    // The state is reset and the node hidden before the callback, so the callback can call
    // ScreenStart at once without its popup being hidden afterwards.
    mClosing = false;
    node().SetActive(false);
    if (onDidExit) onDidExit(shown);
  };
  if (bgImageAnim) bgImageAnim->Close();
  if (popupAnim)
    popupAnim->Close(finish);
  else
    finish();
}

}  // namespace vexilora
