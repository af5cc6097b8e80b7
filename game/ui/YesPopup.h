#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class FadeAnimation;
class PopupAnimation;

// A message with one button (template "YesPopup"). The button closes it; the
// closed callback runs once the panel has shrunk away, then the dialog is
// destroyed.
//
// Parts (props may name other paths): the panel "Panel" with its
// PopupAnimation, the message "Panel/TitleText", the button "Panel/Button",
// and an optional dimmed "Background" with a FadeAnimation that follows the
// panel in and out.
class YesPopup : public engine::Behaviour {
 public:
  PopupAnimation* viewAnim = nullptr;
  engine::Text* titleText = nullptr;
  engine::Node* button = nullptr;
  std::function<void()> onPopupClosed;

  void OnLoad() override;

  // Attaches the dialog as the last child of `parent`, shows `title`, keeps
  // `onClosed` and plays the open animation; `onOpened` runs when it ends.
  void Open(engine::Node& parent, const std::string& title, std::function<void()> onOpened,
            std::function<void()> onClosed);
  // Plays the close animation, then runs onPopupClosed and destroys the
  // dialog. Only the first call closes.
  void Close();

  bool closing() const { return mClosing; }

 private:
  FadeAnimation* mBackgroundAnim = nullptr;
  bool mClosing = false;
};

}  // namespace vexilora
