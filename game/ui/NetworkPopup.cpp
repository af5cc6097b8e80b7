#include "game/ui/NetworkPopup.h"

#include <functional>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "engine/core/Tween.h"
#include "game/ui/Anime.h"
#include "game/server/InternetAccess.h"
#include "game/ui/DialogParts.h"

namespace vexilora {

namespace {
engine::Node* FirstButton(engine::Node& n) {
  if (n.button()) return &n;
  for (auto& c : n.children())
    if (auto* b = FirstButton(*c)) return b;
  return nullptr;
}

double Now() { return engine::Clock::Instance().RealTimeSinceStartup(); }
}  // namespace

void NetworkPopup::OnLoad() {
  // A screen that places the template and names the behaviour again to give
  // it props gets two on one node: the first does the work, with the props
  // of either.
  if (node().Get<NetworkPopup>() != this) return;
  // A screen built with the connection up ends the offline spell.
  if (InternetAccess::Active()) Reset();
  const nlohmann::json* settings = nullptr;
  for (const auto& b : node().behaviours())
    if (auto* other = dynamic_cast<NetworkPopup*>(b.get()); other && other->props().is_object())
      settings = &other->props();
  auto prop = [&](const char* key) -> std::string {
    if (!settings) return {};
    auto it = settings->find(key);
    return it != settings->end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const std::string buttonPath = prop("button");
  mButton = node().Find(buttonPath.empty() ? "Panel/Button" : buttonPath);
  if (!mButton || !mButton->button()) mButton = FirstButton(node());
  DialogParts::WireThrottled(mButton, [this] { OnButtonClicked(); });
  for (const char* retry : {"Panel/RetryButton", "Banner/RetryButton"})
    DialogParts::WireThrottled(node().Find(retry), [this] { OnRetryClicked(); });
  if (const std::string message = prop("message"); !message.empty()) {
    const std::string textPath = prop("messageText");
    if (auto* label = node().Find(textPath.empty() ? "Panel/MessageText" : textPath); label && label->text())
      label->text()->value = message;
  }
}

void NetworkPopup::Show() {
  node().SetActive(true);
  engine::Node* banner = node().Find("Banner");
  const bool closedLately = sClosedAt && Now() >= *sClosedAt && Now() - *sClosedAt < FRESH_SECONDS;
  const bool asBanner = banner && closedLately;
  auto* panel = DialogParts::Find(*this, "panel", "Panel");
  auto* bg = DialogParts::Find(*this, "background", "Background");
  if (banner) banner->SetActive(asBanner);
  if (panel) panel->SetActive(!asBanner);
  if (bg) bg->SetActive(!asBanner);
  // The banner leaves the screen under it usable; the card does not.
  node().SetBlocksPointer(!asBanner);
  if (asBanner) {
    banner->SetOpacity(0.0f);
    engine::Tweens::Opacity(*banner, 1.0f, Anime::halfDuration).SetOwner(Token());
    return;
  }
  // The panel pops in and the background fades in as a dialog's do. The
  // notice carries no animation components, so a screen that only activates
  // it still shows it whole.
  if (panel) {
    panel->SetScale(0.0f);
    panel->SetOpacity(0.0f);
    engine::Tweens::Scale(*panel, 1.0f, Anime::duration).SetEase(engine::Ease::BackOut).SetOwner(Token());
    engine::Tweens::Opacity(*panel, 1.0f, Anime::duration).SetOwner(Token());
  }
  if (bg) {
    bg->SetOpacity(0.0f);
    engine::Tweens::Opacity(*bg, 1.0f, Anime::halfDuration).SetOwner(Token());
  }
}

void NetworkPopup::OnRetryClicked() {
  if (InternetAccess::NotActive()) {
    Shake(IsBanner() ? node().Find("Banner") : DialogParts::Find(*this, "panel", "Panel"));
    return;
  }
  Reset();
  node().SetActive(false);
  if (onRetry) onRetry();
}

void NetworkPopup::Shake(engine::Node* part) {
  if (!part) return;
  constexpr float kSwing = 10.0f;
  engine::Tweens::KillOn(*part);
  part->SetScale(1.0f);
  part->SetOpacity(1.0f);
  part->SetPositionX(-kSwing);
  engine::Tweens::MoveX(*part, kSwing, 0.05)
      .SetLoops(6, engine::LoopType::Yoyo)
      .SetOwner(Token())
      .OnComplete([part] { part->SetPositionX(0.0f); });
}

void NetworkPopup::OnButtonClicked() {
  sClosedAt = Now();
  node().SetActive(false);
  if (onClosed) onClosed();
}

bool NetworkPopup::IsShown() const { return node().ActiveInHierarchy(); }

bool NetworkPopup::IsBanner() const {
  const engine::Node* banner = node().Find("Banner");
  return IsShown() && banner && banner->active();
}

void NetworkPopup::Reset() { sClosedAt.reset(); }

}  // namespace vexilora
