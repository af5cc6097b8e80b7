/*
 * Holds what the question views share: the quiz, the button nodes, the opening and closing
 * animations, and the gate that lets one outcome through per question. BeginChoosing raises
 * mIsChoosing; Pass, DidWin or DidLose lowers it, calls OnAnswered and then the matching callback.
 * OpenButtons and CloseButtons are tied together by mOpenCount, so an older closing cannot hide a
 * view that was opened again. Buttons the layout lacks are left out or stay null, and the helpers
 * pass over them.
 */
#include "game/play/TypeBaseView.h"

#include <utility>

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "engine/core/Utf8.h"
#include "game/common/SoundManager.h"
#include "game/play/TypeViewButtonAnimation.h"
#include "game/play/TypeViewFadeAnimation.h"

namespace vexilora {

namespace {

bool IsWhitespace(char32_t c) {
  switch (c) {
    case U'\t': case U'\n': case U'\v': case U'\f': case U'\r': case U' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F:
    case 0x205F: case 0x3000:
      return true;
    default:
      // The range stops before U+200B, so a zero-width space is kept as it is.
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

void TypeBaseView::OnLoad() {
  mFadeAnimation = node().FindBehaviourInChildren<TypeViewFadeAnimation>();
}

void TypeBaseView::Init(const Quiz& quiz, bool isUseMinusAnswer) {
  mQuiz = quiz;
  isUseMinusAnswerItem = isUseMinusAnswer;
}

void TypeBaseView::ClosedUI() { node().SetActive(false); }

std::string TypeBaseView::GetQuestionText() { return ReplaceWhitespace(mQuiz.question); }

std::string TypeBaseView::GetAnswerText() { return ReplaceWhitespace(mQuiz.answer); }

// A missing button is skipped, not stored as null, so an index in mButtons is the button's number
// minus one only while there are no gaps: without "Button2", "Button3" sits at index 1.
void TypeBaseView::InitButtons(int num) {
  mButtons.clear();
  for (int i = 1; i <= num; ++i) {
    if (engine::Node* b = Part("Button" + std::to_string(i))) mButtons.push_back(b);
  }
  mPassButton = Part("PassButton");
  mOkButton = Part("OkButton");
  mClearButton = Part("ClearButton");
}

void TypeBaseView::OpenButtons(std::function<void()> onOpened) {
  // Counted before anything starts, so a closing still in progress finds a newer count when it
  // ends.
  ++mOpenCount;
  if (mFadeAnimation) {
    mFadeAnimation->Open(std::move(onOpened));
  } else {
    // Without a fade the panel turns opaque at once and onOpened runs inside this call, before the
    // buttons pop in.
    Panel().SetOpacity(1.0f);
    if (onOpened) onOpened();
  }
  for (engine::Node* b : mButtons) PopIn(b);
  for (engine::Node* b : {mPassButton, mOkButton, mClearButton}) PopIn(b);
}

void TypeBaseView::CloseButtons(std::function<void()> onClosed) {
  // The count is captured by value: a closing begun at count 3 runs its callback only if the count
  // is still 3 at its end, and a reopening makes it 4. With no fade the callback runs at once,
  // ahead of the pop-outs below.
  auto closed = [this, opening = mOpenCount, fn = std::move(onClosed)] {
    if (fn && opening == mOpenCount) fn();
  };
  if (mFadeAnimation)
    mFadeAnimation->close(std::move(closed));
  else
    closed();
  for (engine::Node* b : mButtons) PopOut(b);
  for (engine::Node* b : {mPassButton, mOkButton, mClearButton}) PopOut(b);
}

void TypeBaseView::EnableButtons(bool isEnalbe) {
  for (engine::Node* b : mButtons)
    if (b->button()) b->button()->interactable = isEnalbe;
}

void TypeBaseView::ResetButtons() {
  for (engine::Node* b : mButtons)
    if (engine::Node* label = b->Find("Text"); label && label->text()) label->text()->value.clear();
}

void TypeBaseView::EnablePassButton(bool isEnable) {
  SetButtonState(mPassButton, isEnable, isEnable ? engine::Color::White() : GetDisabledPassColor());
}

void TypeBaseView::Pass() {
  if (!mIsChoosing) return;
  // The flag drops before the callbacks, so a callback that leads back here cannot report a second
  // outcome.
  mIsChoosing = false;
  OnAnswered();
  if (onDidPass) onDidPass();
}

bool TypeBaseView::DidWin() {
  if (!mIsChoosing) return false;
  mIsChoosing = false;
  OnAnswered();
  if (onDidWin) onDidWin();
  return true;
}

bool TypeBaseView::DidLose() {
  if (!mIsChoosing) return false;
  mIsChoosing = false;
  OnAnswered();
  if (onDidLose) onDidLose();
  return true;
}

engine::Color TypeBaseView::GetPressedColor() {
  return engine::Color::Parse("#99E5E5").value_or(engine::Color{0x80, 0x80, 0x80, 0xFF});
}

engine::Color TypeBaseView::GetDisabledPassColor() { return engine::Color{0xB0, 0xB0, 0xB0, 0xFF}; }

std::string TypeBaseView::ReplaceWhitespace(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Working on code points keeps multi-byte characters whole.
  for (char32_t c : engine::utf8::Decode(text)) engine::utf8::Append(out, IsWhitespace(c) ? 0x3000 : c);
  return out;
}

std::vector<std::string> TypeBaseView::Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    // With ';' the text "a;;b" gives "a", "" and "b". An empty text gives one empty part, so the
    // result always has at least one element.
    const auto at = text.find(separator, start);
    if (at == std::string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

engine::Node& TypeBaseView::Panel() const {
  engine::Node* panel = node().Find("Panel");
  return panel ? *panel : node();
}

engine::Node* TypeBaseView::Part(const std::string& path) const { return Panel().Find(path); }

void TypeBaseView::SetLabel(engine::Node* node, const std::string& text) {
  if (!node) return;
  engine::Node* label = node->Find("Text");
  if (label && label->text()) {
    label->text()->value = text;
  } else if (node->text()) {
    node->text()->value = text;
  }
}

std::string TypeBaseView::LabelOf(const engine::Node* node) {
  if (!node) return {};
  const engine::Node* label = node->Find("Text");
  if (label && label->text()) return label->text()->value;
  return node->text() ? node->text()->value : std::string();
}

void TypeBaseView::PopIn(engine::Node* node) {
  if (!node) return;
  if (auto* anim = node->Get<TypeViewButtonAnimation>()) {
    anim->Open();
  } else {
    node->SetScale(1.0f);
  }
}

void TypeBaseView::PopOut(engine::Node* node) {
  if (!node) return;
  if (auto* anim = node->Get<TypeViewButtonAnimation>()) {
    anim->Close();
  } else {
    node->SetScale(0.0f);
  }
}

void TypeBaseView::SetButtonState(engine::Node* button, bool clickable, engine::Color tint) {
  if (!button || !button->button()) return;
  button->button()->interactable = clickable;
  button->button()->tint = tint;
}

void TypeBaseView::PlaySeOn() {
  if (auto* sound = SoundManager::Instance()) sound->PlaySeOn();
}

void TypeBaseView::PlaySeOff() {
  if (auto* sound = SoundManager::Instance()) sound->PlaySeOff();
}

}  // namespace vexilora
