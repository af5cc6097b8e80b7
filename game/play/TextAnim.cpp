/*
 * Types a text into a label one code point at a time: StartAnim fills a queue and calls Step,
 * which appends the front letter and reschedules itself through mTimer until the queue is empty.
 */
#include "game/play/TextAnim.h"

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "engine/core/Utf8.h"

namespace vexilora {

void TextAnim::OnLoad() {
  mLabel = node().text() ? node().text() : &node().AddText();
  if (props().is_object()) {
    auto it = props().find("textAnimInterval");
    if (it != props().end() && it->is_number()) textAnimInterval = it->get<float>();
  }
}

void TextAnim::StartAnim(const std::string& text) {
  if (!mLabel) OnLoad();
  // Cancelled first, so a pending step of the previous text cannot take letters from the new
  // queue.
  mTimer.Cancel();
  const auto points = engine::utf8::Decode(text);
  mRemainingText.assign(points.begin(), points.end());
  mLabel->wholeValue = text;
  mLabel->value.clear();
  Step();
}

void TextAnim::ClearAnim() {
  mRemainingText.clear();
  mTimer.Cancel();
}

void TextAnim::ClearText() {
  ClearAnim();
  if (mLabel) {
    mLabel->value.clear();
    mLabel->wholeValue.clear();
  }
}

void TextAnim::Step() {
  // An empty text lands here straight from StartAnim, so completion then runs before StartAnim
  // returns.
  if (mRemainingText.empty()) {
    if (onAnimComplete) onAnimComplete();
    return;
  }
  engine::utf8::Append(mLabel->value, mRemainingText.front());
  mRemainingText.erase(mRemainingText.begin());
  mTimer = engine::Scheduler::After(Token(), textAnimInterval, [this] { Step(); });
}

}  // namespace vexilora
