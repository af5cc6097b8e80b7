/*
 * Runs a loading label with cycling dots and a pulsing icon. Open starts a repeating timer and an
 * endless scale tween, both tied to Token(), and Close stops both before it hides the node. The
 * timer advances mStep, and ShowStep turns it into the label's text.
 */
#include "game/ui/LoadingPopup.h"

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "engine/core/Tween.h"
#include "game/ui/Anime.h"
#include "game/ui/DialogParts.h"

namespace vexilora {

namespace {
constexpr float kPulseScale = 1.15f;
}

void LoadingPopup::OnLoad() {
  contentText = DialogParts::FindText(*this, "contentText", "Card/ContentText");
  mIcon = DialogParts::Find(*this, "icon", "Card/Icon");
}

void LoadingPopup::Open(const std::string& openTitle) {
  title = openTitle;
  dotAnimation.Cancel();
  mStep = 0;
  mOpen = true;
  node().SetActive(true);
  ShowStep();
  dotAnimation = engine::Scheduler::Every(Token(), DOT_INTERVAL, [this] {
    // With DOT_STEPS at 4, mStep goes 0, 1, 2, 3 and back to 0.
    mStep = (mStep + 1) % DOT_STEPS;
    ShowStep();
  });
  StartPulse();
}

void LoadingPopup::Close() {
  dotAnimation.Cancel();
  StopPulse();
  mOpen = false;
  node().SetActive(false);
}

void LoadingPopup::ShowStep() {
  if (contentText) contentText->value = title + std::string(static_cast<std::size_t>(mStep), '.');
}

void LoadingPopup::StartPulse() {
  if (!mIcon) return;
  StopPulse();
  engine::Tweens::Scale(*mIcon, kPulseScale, Anime::duration)
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Yoyo)
      .SetOwner(Token());
}

void LoadingPopup::StopPulse() {
  if (!mIcon) return;
  engine::Tweens::KillOn(*mIcon);
  // Killing the tween leaves the icon at whatever size it had reached, so its natural scale is
  // restored here.
  mIcon->SetScale(1.0f);
}

}  // namespace vexilora
