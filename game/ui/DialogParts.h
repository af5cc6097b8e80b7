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

// A clip named by the behaviour's props, or `fallback`.
engine::AudioClip ClipProp(const engine::Behaviour& dialog, const char* key, const std::string& fallback);

// Plays an effect through the sound player; nothing when there is none.
void PlaySe(const engine::AudioClip& clip);

}  // namespace DialogParts
}  // namespace vexilora
