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

// A question with Yes and No (template "YesNoPopup"). Either button closes
// it; once the panel has shrunk away the callback of the button that closed
// it runs, then the dialog is destroyed. The caller sets onYesClosed and
// onNoClosed before or after Open.
//
// Parts (props may name other paths): the panel "Panel" with its
// PopupAnimation, the question "Panel/TitleText", "Panel/YesButton",
// "Panel/NoButton", and an optional dimmed "Background" with a FadeAnimation
// that follows the panel in and out.
class YesNoPopup : public engine::Behaviour {
 public:
  std::function<void()> onYesClosed;
  std::function<void()> onNoClosed;
  PopupAnimation* viewAnim = nullptr;
  engine::Text* titleText = nullptr;
  engine::Node* yesButton = nullptr;
  engine::Node* noButton = nullptr;
  // Which button closed the dialog.
  bool isPressedYes = true;

  void OnLoad() override;

  // Attaches the dialog as the last child of `parent`, shows `title` and
  // plays the open animation.
  void Open(engine::Node& parent, const std::string& title);
  // Plays the close animation, then runs onYesClosed when isPressedYes, else
  // onNoClosed, and destroys the dialog. Only the first call closes.
  void Close();

  bool closing() const { return mClosing; }

 private:
  void Press(bool yes);

  FadeAnimation* mBackgroundAnim = nullptr;
  bool mClosing = false;
};

}  // namespace vexilora
