#pragma once

#include <string>

#include "engine/core/Texture.h"

namespace engine {
class Node;
}

// Widget and picture helpers shared by the screens. A namespace, so that the
// picture utilities owned by other subsystems can join it from their headers.
namespace vexilora::AppUtils {

// Sets the interactable state of `gObject`'s button; a widget without a
// button is left alone.
void EnableUI(engine::Node& gObject, bool enable);
// EnableUI on `gObject` and then on its whole subtree, depth first in child
// order (the popup-style screens lock and unlock all their buttons with it).
void EnableUIWithChildren(engine::Node& gObject, bool enable);

// The JPEG or PNG picture in the file at `imagePath`, at its decoded size;
// null when there is no such file, or (logged) when it does not decode, so
// that callers keep their default picture.
engine::TextureHandle GetTextureFrom(const std::string& imagePath);

}  // namespace vexilora::AppUtils
