/*
 * Gives dialogs a shared way to find their parts, size a message card, bind buttons, play effects
 * and animate opening and closing. Lookups go through the behaviour's props first and yield null
 * for a missing part, which the other helpers accept, so a template may leave parts out. In both
 * animations the panel alone decides when the callback runs; the background fades alongside and is
 * not waited for.
 */
#include "game/ui/DialogParts.h"

#include <algorithm>

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "engine/core/Tween.h"
#include "engine/media/AudioSource.h"
#include "game/common/SoundManager.h"
#include "game/foundation/AppConfig.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/PopupAnimation.h"

namespace vexilora::DialogParts {

namespace {
// Falls back to the default path when props is not an object, the key is absent or its value is
// not a string.
std::string PathProp(const engine::Behaviour& dialog, const char* key, const char* defaultPath) {
  const auto& props = dialog.props();
  if (props.is_object()) {
    auto it = props.find(key);
    if (it != props.end() && it->is_string()) return it->get<std::string>();
  }
  return defaultPath;
}
}  // namespace

// Works in coordinates centred on the card, with y pointing up. With a text 40 high and a button
// 80 high, the card becomes 96 + 40 + 48 + 80 + 48 = 312. The label's centre lands at 156 - 96 -
// 20 = 40 and the button's at -156 + 48 + 40 = -68, leaving 48 between their edges. Does nothing
// if the panel, message or button is missing.
void FitMessageCard(engine::Node* panel, engine::Text* message, engine::Node* button) {
  if (!panel || !message || !message->owner() || !button) return;
  // Room above the text (the lower half of the badge and a margin), between
  // the text and the button, and under the button.
  constexpr float kAbove = 96.0f;
  constexpr float kBetween = 48.0f;
  constexpr float kBelow = 48.0f;
  engine::Node& label = *message->owner();
  // Measures a copy holding one character, so an empty message still gets the height of a line and
  // the shown text stays untouched.
  engine::Text oneLine = *message;
  oneLine.value = "あ";
  const float textHeight = std::max(message->PreferredHeight(), oneLine.PreferredHeight());
  const float height = kAbove + textHeight + kBetween + button->size().y + kBelow;
  panel->SetSize({panel->size().x, height});
  label.SetSize({label.size().x, textHeight});
  label.SetPositionY(height / 2 - kAbove - textHeight / 2);
  button->SetPositionY(-height / 2 + kBelow + button->size().y / 2);
  if (engine::Node* mark = panel->Find("Mark")) mark->SetPositionY(height / 2);
}

engine::Node* Find(const engine::Behaviour& dialog, const char* key, const char* defaultPath) {
  return dialog.node().Find(PathProp(dialog, key, defaultPath));
}

engine::Text* FindText(const engine::Behaviour& dialog, const char* key, const char* defaultPath) {
  auto* n = Find(dialog, key, defaultPath);
  return n ? n->text() : nullptr;
}

PopupAnimation* FindPopupAnimation(const engine::Behaviour& dialog, const char* key, const char* defaultPath) {
  auto* n = Find(dialog, key, defaultPath);
  return n ? n->Get<PopupAnimation>() : nullptr;
}

FadeAnimation* FindFadeAnimation(const engine::Behaviour& dialog, const char* key, const char* defaultPath) {
  auto* n = Find(dialog, key, defaultPath);
  return n ? n->Get<FadeAnimation>() : nullptr;
}

bool WireThrottled(engine::Node* buttonNode, std::function<void()> action) {
  if (!buttonNode || !buttonNode->button()) return false;
  buttonNode->button()->OnClickThrottled(std::move(action), AppConfig::buttonThrottleTime);
  return true;
}

engine::AudioClip ClipProp(const engine::Behaviour& dialog, const char* key, const std::string& fallback) {
  const auto& props = dialog.props();
  if (props.is_object()) {
    auto it = props.find(key);
    if (it != props.end() && it->is_string()) return engine::AudioClip{it->get<std::string>()};
  }
  return engine::AudioClip{fallback};
}

void PlaySe(const engine::AudioClip& clip) {
  if (auto* sound = SoundManager::Instance()) sound->PlaySe(clip);
}

void OpenAnimated(PopupAnimation* panel, FadeAnimation* background, std::function<void()> onOpened) {
  if (background) background->Open();
  if (panel) {
    panel->Open(std::move(onOpened));
  } else if (onOpened) {
    onOpened();
  }
}

void SetDimAtOnce(FadeAnimation* background, bool shown) {
  if (!background) return;
  // The running fade has to stop first, or its next step would overwrite the opacity set below.
  engine::Tweens::KillOn(background->node());
  background->node().SetOpacity(shown ? 1.0f : 0.0f);
}

void CloseAnimated(engine::Behaviour& dialog, PopupAnimation* panel, FadeAnimation* background,
                   std::function<void()> onClosed) {
  // Holds the dialog by reference, so the dialog must outlive the panel's animation. The callback
  // comes before Destroy and can still reach the dialog's parts.
  auto finish = [&dialog, onClosed = std::move(onClosed)] {
    if (onClosed) onClosed();
    dialog.node().Destroy();
  };
  if (background) background->Close();
  if (panel) {
    panel->Close(finish);
  } else {
    finish();
  }
}

}  // namespace vexilora::DialogParts
