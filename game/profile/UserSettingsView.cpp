#include "game/profile/UserSettingsView.h"

#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"

namespace vexilora {

void UserSettingsView::OnLoad() { LoadForm(""); }

engine::Node& UserSettingsView::DialogParent() {
  // The screen's canvas when the panel is on it, else the top of its tree.
  for (engine::Node* n = &node(); n; n = n->parent())
    if (n == &engine::SceneManager::Canvas()) return *n;
  return node().Root();
}

}  // namespace vexilora
