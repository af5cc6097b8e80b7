#pragma once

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

}  // namespace vexilora::AppUtils
