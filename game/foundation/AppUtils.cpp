#include "game/foundation/AppUtils.h"

#include "engine/core/Node.h"

namespace vexilora::AppUtils {

void EnableUI(engine::Node& gObject, bool enable) {
  if (auto* button = gObject.button()) button->interactable = enable;
}

void EnableUIWithChildren(engine::Node& gObject, bool enable) {
  EnableUI(gObject, enable);
  for (const auto& child : gObject.children()) EnableUIWithChildren(*child, enable);
}

}  // namespace vexilora::AppUtils
