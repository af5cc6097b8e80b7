/*
 * Runs a question that is answered by typing. A non-null mKeyboard means that an entry is open;
 * OnFrame polls its status, since the keyboard does not call back here. The text node holds the
 * answer to be judged, so keyboard text goes through SetText first and OnTapOk then compares
 * GetText with the accepted answers. Start, finish, pass, OK and destruction each go through
 * DropKeyboard, so no entry outlives its question.
 */
#include "game/play/TypeTextInputView.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "game/play/OnScreenKeyboard.h"

namespace vexilora {

namespace {

// NFC of `text`; the text itself when it is not valid UTF-8.
std::string Composed(const std::string& text) {
  // The result is a new NUL-terminated buffer, so the text counts up to its first NUL. For
  // example, "e" followed by U+0301 becomes the single letter U+00E9.
  utf8proc_uint8_t* out = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str()));
  if (!out) return text;
  std::string composed(reinterpret_cast<const char*>(out));
  // utf8proc allocates the result with malloc, so it is released with free once the string has
  // copied it.
  std::free(out);
  return composed;
}

}  // namespace

void TypeTextInputView::OnLoad() {
  TypeBaseView::OnLoad();
  InitButtons(0);
  mText = Part("FormImage/Text");
  mPlaceholder = Part("FormImage/Placeholder");
  mKeyboardButton = Part("KeyboardButton");
  if (mKeyboardButton && mKeyboardButton->button())
    mKeyboardButton->button()->OnClick([this] { OnTapKeyboard(); });
  if (mOkButton && mOkButton->button()) mOkButton->button()->OnClick([this] { OnTapOk(); });
  if (mClearButton && mClearButton->button()) mClearButton->button()->OnClick([this] { OnTapClear(); });
  if (mPassButton && mPassButton->button())
    mPassButton->button()->OnClick([this] {
      PlaySeOff();
      if (!IsChoosing()) return;
      // The entry is closed before the question is passed, so OnFrame has nothing left to copy
      // into the field.
      DropKeyboard();
      Pass();
    });
  RefreshPlaceholder();
}

void TypeTextInputView::OnFrame(double /*dt*/) {
  if (!mKeyboard) return;
  // The text is taken before the drop, which clears the pointer. A cancelled entry leaves the
  // field as it was.
  if (mKeyboard->status() == OnScreenKeyboard::Status::Done) {
    SetText(mKeyboard->text());
    DropKeyboard();
  } else if (mKeyboard->status() == OnScreenKeyboard::Status::Canceled) {
    DropKeyboard();
  }
}

void TypeTextInputView::OnDestroy() { DropKeyboard(); }

void TypeTextInputView::StartChoice(int /*playLevel*/) {
  node().SetActive(true);
  BeginChoosing();
  // This has to come before OpenKeyboard, because the reset drops whatever keyboard is open.
  ResetUI();
  mAnswerList = {mQuiz.answer};
  SetButtonState(mKeyboardButton, true, engine::Color::White());
  OpenUI();
  OpenKeyboard("");
}

void TypeTextInputView::FinishChoice() {
  ResetUI();
  CloseUI();
}

void TypeTextInputView::ResetUI() {
  DropKeyboard();
  SetText("");
}

void TypeTextInputView::OpenUI() {
  OpenButtons();
  PopIn(mKeyboardButton);
}

void TypeTextInputView::CloseUI() {
  CloseButtons();
  PopOut(mKeyboardButton);
  ClosedUI();
}

void TypeTextInputView::CloseKeyboard() {
  // Without an open entry nothing ends here, and the field keeps its text.
  if (!mKeyboard) return;
  DropKeyboard();
  StopChoice();
  FinishChoice();
}

void TypeTextInputView::OnTapKeyboard() {
  if (!IsChoosing()) return;
  OpenKeyboard(GetText());
}

void TypeTextInputView::OnTapOk() {
  if (!IsChoosing()) return;
  // An entry still open counts as finished.
  if (mKeyboard && mKeyboard->status() != OnScreenKeyboard::Status::Canceled) SetText(mKeyboard->text());
  // Dropped before the answer is reported, so a later frame cannot overwrite the judged text.
  DropKeyboard();
  SetButtonState(mKeyboardButton, false, engine::Color::White());
  DidAnswer(IsAcceptedAnswer(GetText(), mAnswerList));
}

void TypeTextInputView::OnTapClear() {
  PlaySeOff();
  if (!IsChoosing()) return;
  SetText("");
}

bool TypeTextInputView::IsAcceptedAnswer(const std::string& text, const std::vector<std::string>& answers) {
  const std::string typed = Composed(text);
  return std::any_of(answers.begin(), answers.end(),
                     [&](const std::string& answer) { return Composed(answer) == typed; });
}

std::string TypeTextInputView::GetText() const {
  // A missing text node reads as an empty answer.
  return mText && mText->text() ? mText->text()->value : std::string();
}

void TypeTextInputView::SetText(const std::string& text) {
  if (mText && mText->text()) mText->text()->value = text;
  RefreshPlaceholder();
}

void TypeTextInputView::OpenKeyboard(const std::string& text) {
  if (mKeyboard) {
    // Already open: it takes the field's text again and keeps the focus.
    mKeyboard->SetText(text);
    return;
  }
  mKeyboard = OnScreenKeyboard::Open(node(), text);
}

void TypeTextInputView::DropKeyboard() {
  if (!mKeyboard) return;
  mKeyboard->Close();
  mKeyboard = nullptr;
}

void TypeTextInputView::RefreshPlaceholder() {
  // SetText calls this after each change, so the placeholder shows just while the field is empty.
  if (mPlaceholder) mPlaceholder->SetActive(GetText().empty());
}

}  // namespace vexilora
