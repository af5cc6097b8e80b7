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
  mButton = DialogParts::Find(*this, "button", "Panel/Button");
  if (!mButton || !mButton->button()) mButton = FirstButton(node());
  DialogParts::WireThrottled(mButton, [this] { OnButtonClicked(); });
  if (props().is_object() && props().contains("message") && props()["message"].is_string()) {
    if (auto* text = DialogParts::FindText(*this, "messageText", "Panel/MessageText"))
      text->value = props()["message"].get<std::string>();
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

void NetworkPopup::OnButtonClicked() { node().SetActive(false); }

}  // namespace vexilora
