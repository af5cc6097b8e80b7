#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Scheduler.h"

namespace engine {
class Text;
}

namespace vexilora {

// The question text of the quiz screen, shown letter by letter. Attached to
// the node whose label shows the text. StartAnim empties the label and then
// adds one letter (code point) every `textAnimInterval` seconds; after the
// last letter's wait `onAnimComplete` runs, so a text of N letters completes
// after N waits. The layout may set the interval with the prop
// "textAnimInterval". The label is told the whole text (Text::wholeValue),
// so it is wrapped and sized for it from the first letter on and each letter
// appears where it stays.
class TextAnim : public engine::Behaviour {
 public:
  static constexpr float DEFAULT_INTERVAL = 0.05f;

  float textAnimInterval = DEFAULT_INTERVAL;
  std::function<void()> onAnimComplete;

  void OnLoad() override;

  // Starts the letter routine over `text` (a running one is replaced).
  void StartAnim(const std::string& text);
  // Drops the letters still to show; the running routine then ends without
  // completing. The label keeps what it shows.
  void ClearAnim();
  // Empties the label and stops any routine.
  void ClearText();

  bool IsAnimating() const { return mTimer.Active() || !mRemainingText.empty(); }
  const std::u32string& RemainingText() const { return mRemainingText; }

 private:
  void Step();

  engine::Text* mLabel = nullptr;
  std::u32string mRemainingText;
  engine::TimerHandle mTimer;
};

}  // namespace vexilora
