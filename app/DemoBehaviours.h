#pragma once

#include <functional>

#include "engine/core/Behaviour.h"

namespace vexilora {

// The demo screen: its open button shows "DemoPopup" half a second after a
// tap and counts how often the popup was closed.
class DemoScreen : public engine::Behaviour {
 public:
  void OnLoad() override;
  // Closes the open popup, or says that the back key was pressed.
  void OnBackKey() override;
  int closedCount() const { return mClosedCount; }

 private:
  void SetStatus(const std::string& text);
  int mClosedCount = 0;
};

// The demo popup: grows in, and shrinks away when its close button is tapped.
class DemoPopup : public engine::Behaviour {
 public:
  void OnLoad() override;
  void Close();
  std::function<void()> onClosed;

 private:
  bool mClosing = false;
};

void RegisterDemoBehaviours();

}  // namespace vexilora
