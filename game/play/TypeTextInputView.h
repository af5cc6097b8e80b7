#pragma once

#include <string>
#include <vector>

#include "game/play/TypeBaseView.h"

namespace vexilora {

class OnScreenKeyboard;

// Type the answer: StartChoice opens the text-entry panel (OnScreenKeyboard);
// when the player finishes it, the answer field ("FormImage/Text") takes its
// text. The keyboard button ("KeyboardButton") opens it again with the
// field's text. OK is right when the field holds one of the accepted answers
// exactly (texts that differ only in the Unicode composition of their
// letters, as input methods may produce, count as the same).
class TypeTextInputView : public TypeBaseView {
 public:
  void OnLoad() override;
  void OnFrame(double dt) override;
  void OnDestroy() override;

  void StartChoice(int playLevel) override;
  void FinishChoice() override;
  void ResetUI() override;
  void OpenUI() override;
  // Fades the buttons out and deactivates the view at once.
  void CloseUI() override;

  // When the answer time runs out: an open keyboard is closed and the view
  // finished (reset and closed).
  void CloseKeyboard();

  void OnTapKeyboard();
  void OnTapOk();
  void OnTapClear();

  // True when `text` is one of `answers`, letter for letter after putting
  // both into the same Unicode composition form (NFC).
  static bool IsAcceptedAnswer(const std::string& text, const std::vector<std::string>& answers);

  std::string GetText() const;
  void SetText(const std::string& text);
  OnScreenKeyboard* keyboard() const { return mKeyboard; }
  const std::vector<std::string>& GetAnswerList() const { return mAnswerList; }

 private:
  void OpenKeyboard(const std::string& text);
  void DropKeyboard();
  void RefreshPlaceholder();

  engine::Node* mText = nullptr;
  engine::Node* mPlaceholder = nullptr;
  engine::Node* mKeyboardButton = nullptr;
  OnScreenKeyboard* mKeyboard = nullptr;
  std::vector<std::string> mAnswerList;
};

using TypeTextInput = TypeTextInputView;

}  // namespace vexilora
