#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
class Node;
class TextInput;
}  // namespace engine

namespace vexilora {

// The text-entry panel of the typed answer, in place of a phone's on-screen
// keyboard: a card at the bottom of the screen (template "OnScreenKeyboard")
// whose field ("Card/Field") takes the focus, so the system's text input,
// with an input method where one is installed, types into it. Enter or the
// done button ("Card/DoneButton") finishes it; whoever opened it reads
// `status()` and `text()` and then closes it.
class OnScreenKeyboard : public engine::Behaviour {
 public:
  enum class Status { Visible, Done, Canceled };

  // Builds the panel over the whole screen of `host` (as the last child of
  // its root), with `text` in the field and the focus on it.
  static OnScreenKeyboard* Open(engine::Node& host, const std::string& text);

  void OnLoad() override;
  // While the panel is up its field keeps the focus (a tap elsewhere, even
  // the one that opened the panel, would take it away).
  void OnFrame(double dt) override;
  void OnDestroy() override;
  // The back key cancels the entry.
  void OnBackKey() override;

  Status status() const { return mStatus; }
  bool done() const { return mStatus == Status::Done; }
  // The field's text.
  std::string text() const;
  void SetText(const std::string& text);

  // Finishes the entry as the Enter key does.
  void Submit();
  // Takes the panel off the screen (the node is destroyed at the end of the
  // frame); the keyboard must not be used afterwards.
  void Close();

  engine::TextInput* field() const { return mField; }

 private:
  void Finish(Status status);

  engine::TextInput* mField = nullptr;
  Status mStatus = Status::Visible;
};

}  // namespace vexilora
