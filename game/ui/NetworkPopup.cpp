#include "game/ui/NetworkPopup.h"

#include <functional>
#include <string>

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "engine/core/Tween.h"
#include "game/ui/Anime.h"
#include "game/ui/DialogParts.h"

namespace vexilora {

namespace {
engine::Node* FirstButton(engine::Node& n) {
  if (n.button()) return &n;
  for (auto& c : n.children())
    if (auto* b = FirstButton(*c)) return b;
  return nullptr;
}
}  // namespace

void NetworkPopup::OnLoad() {
  // A screen that places the template and names the behaviour again to give
  // it props gets two on one node: the first does the work, with the props
  // of either.
  if (node().Get<NetworkPopup>() != this) return;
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
  if (const std::string message = prop("message"); !message.empty()) {
    const std::string textPath = prop("messageText");
    if (auto* label = node().Find(textPath.empty() ? "Panel/MessageText" : textPath); label && label->text())
      label->text()->value = message;
  }
}

void NetworkPopup::Show() {
  node().SetActive(true);
  // The panel pops in and the background fades in as a dialog's do. The
  // notice carries no animation components, so a screen that only activates
  // it still shows it whole.
  if (auto* panel = DialogParts::Find(*this, "panel", "Panel")) {
    panel->SetScale(0.0f);
    panel->SetOpacity(0.0f);
    engine::Tweens::Scale(*panel, 1.0f, Anime::duration).SetEase(engine::Ease::BackOut).SetOwner(Token());
    engine::Tweens::Opacity(*panel, 1.0f, Anime::duration).SetOwner(Token());
  }
  if (auto* bg = DialogParts::Find(*this, "background", "Background")) {
    bg->SetOpacity(0.0f);
    engine::Tweens::Opacity(*bg, 1.0f, Anime::halfDuration).SetOwner(Token());
  }
}

void NetworkPopup::OnButtonClicked() {
  node().SetActive(false);
  if (onClosed) onClosed();
}

bool NetworkPopup::IsShown() const { return node().ActiveInHierarchy(); }

}  // namespace vexilora
