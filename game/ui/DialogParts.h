#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"

namespace engine {
class Text;
struct AudioClip;
}  // namespace engine

namespace vexilora {

class FadeAnimation;
class PopupAnimation;

// How the dialog behaviours find the parts of their template. Each part has
// a default path below the dialog's node; a layout may name another one in
// the behaviour's props ({"type": "YesPopup", "props": {"titleText": "Card/Message"}}).
namespace DialogParts {

// The node at the part's path, or null when the template has none.
engine::Node* Find(const engine::Behaviour& dialog, const char* key, const char* defaultPath);
engine::Text* FindText(const engine::Behaviour& dialog, const char* key, const char* defaultPath);
PopupAnimation* FindPopupAnimation(const engine::Behaviour& dialog, const char* key, const char* defaultPath);
FadeAnimation* FindFadeAnimation(const engine::Behaviour& dialog, const char* key, const char* defaultPath);

// Binds `action` to the node's button, throttled by AppConfig::buttonThrottleTime;
// false when the node is missing or has no button.
bool WireThrottled(engine::Node* buttonNode, std::function<void()> action);

// Sizes a message card to its text: the card's height follows the message's
// lines, with the same room above the text (under the card's badge), between
// the text and the button and under the button, whatever the message. The
// badge "Mark" of the card, when there is one, sits on the card's top edge.
void FitMessageCard(engine::Node* panel, engine::Text* message, engine::Node* button);

// A clip named by the behaviour's props, or `fallback`.
engine::AudioClip ClipProp(const engine::Behaviour& dialog, const char* key, const std::string& fallback);

// Plays an effect through the sound player; nothing when there is none.
void PlaySe(const engine::AudioClip& clip);

// The open animation of a dialog: the background fades in while the panel
// pops up; `onOpened` (may be empty) runs when the panel is open, at once
// when there is no panel animation.
void OpenAnimated(PopupAnimation* panel, FadeAnimation* background, std::function<void()> onOpened = {});

// Shows (`shown`) or hides a dialog's dimmed background at once, stopping its
// fade: for a dim that takes over from another dialog's.
void SetDimAtOnce(FadeAnimation* background, bool shown);

// The close animation of a dialog: the background fades out while the panel
// shrinks away; then `onClosed` (may be empty) runs and the dialog's node is
// destroyed. At once when there is no panel animation. Callers close once.
void CloseAnimated(engine::Behaviour& dialog, PopupAnimation* panel, FadeAnimation* background,
                   std::function<void()> onClosed);

}  // namespace DialogParts
}  // namespace vexilora
