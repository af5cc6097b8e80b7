#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <utility>

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Texture.h"
#include "game/common/SoundManager.h"
#include "game/foundation/AppManager.h"

// Small helpers shared by the screens and their views: the shared sounds,
// parts found by path, settings from the layout, pictures, going back.
namespace vexilora::views {

// The shared sounds through the one sound player (silent when effects are
// off or no player exists).
inline void PlayPopupOpen() {
  if (auto* sound = SoundManager::Instance()) sound->PlayPopupOpen();
}
inline void PlayPopupClose() {
  if (auto* sound = SoundManager::Instance()) sound->PlayPopupClose();
}
inline void PlayClick() {
  if (auto* sound = SoundManager::Instance()) sound->PlayClickSound();
}

// The string setting `key` of a behaviour's props, or `fallback`.
inline std::string Prop(const nlohmann::json& props, const char* key, const std::string& fallback) {
  if (props.is_object()) {
    auto it = props.find(key);
    if (it != props.end() && it->is_string()) return it->get<std::string>();
  }
  return fallback;
}

// The text component of the node at `path` under `root` (null when absent).
inline engine::Text* TextAt(engine::Node& root, const std::string& path) {
  auto* n = root.Find(path);
  return n ? n->text() : nullptr;
}

inline void SetText(engine::Text* text, const std::string& value) {
  if (text) text->value = value;
}

// The first behaviour T at or below the node at `path` under `root` (null
// when either is absent).
template <typename T>
T* BehaviourAt(engine::Node& root, const std::string& path) {
  engine::Node* n = root.Find(path);
  return n ? n->FindBehaviourInChildren<T>() : nullptr;
}

// Makes `fn` the one action of the node's button (nothing without a button).
inline void Bind(engine::Node* node, std::function<void()> fn) {
  if (!node || !node->button()) return;
  node->button()->RemoveAllListeners();
  node->button()->OnClick(std::move(fn));
}

// Shows `picture` in the node's image; false, and the node keeps what it
// showed, when either is missing.
inline bool ShowTexture(engine::Node* node, engine::TextureHandle picture) {
  if (!node || !picture) return false;
  node->AddImage().texture = std::move(picture);
  return true;
}

// Shows the member's picture (the player's photo of them, else the one the
// app carries) in `icon`; false when there is none.
inline bool ShowMemberFace(engine::Node* icon, const std::string& name) {
  return icon && ShowTexture(icon, AppManager::GetMemberIconImage(name));
}

// The back button of a screen reached from several others: the "off" sound,
// then the screen recorded as the previous one, when there is one.
inline void BackToPreviousScene() {
  if (auto* sound = SoundManager::Instance()) sound->PlaySeOff();
  const std::string& prev = AppManager::GetPrevSceneName();
  if (!prev.empty()) engine::SceneManager::Load(prev);
}

inline void SetInteractable(engine::Node* button, bool on) {
  if (button && button->button()) button->button()->interactable = on;
}

}  // namespace vexilora::views
