#pragma once

#include <string>
#include <vector>

#include "game/play/TypeBaseView.h"

namespace vexilora {

// What the question views that answer by switching choice toggles share:
// the toggles "Toggle1" … "ToggleN" (each with a label "Text"), the OK
// button that checks the answer, the clear button that switches the shown
// toggles off and the pass button. A switched-on toggle shows its child "On"
// and a white label.
class TypeToggleView : public TypeBaseView {
 public:
  void OnLoad() override;

  void StartChoice(int playLevel) override;
  void FinishChoice() override;
  void ResetUI() override;
  void OpenUI() override;
  void CloseUI() override;

  // Builds the choices of the level on the toggles (StartChoice).
  virtual void SetChoice(int playLevel) = 0;
  // Whether the switched-on toggles answer the question right.
  virtual bool IsRight() const = 0;
  // The OK button: no more taps on the view's buttons, then exactly one of
  // onDidWin and onDidLose.
  void Check();

  int GetShowButtonNum() const { return mShowButtonNum; }
  const std::vector<engine::Node*>& toggleButtons() const { return mToggleButtons; }
  // The label of toggle `index`.
  std::string ToggleText(int index) const;
  bool IsToggleOn(int index) const;
  bool IsToggleShown(int index) const;

  // The text colours of a label on a switched-off and a switched-on choice.
  static engine::Color LabelColor(bool isOn);

 protected:
  // How many toggles the view has.
  virtual int ToggleNum() const = 0;
  // Switching a toggle on plays the switch-on sound.
  virtual bool PlaysSwitchOnSound() const { return true; }
  // Toggle i shows list[i]; toggles from list.size() on are hidden.
  void ShowChoices(const std::vector<std::string>& list);
  void SwitchShownTogglesOff();
  void SetTogglesInteractable(bool on);
  void OnAnswered() override;

  // A copy of the quiz's choice list; empty (logged) when the catalogue has
  // no list under its key.
  std::vector<std::string> ChoiceList() const;
  // Takes one entry uniformly from `pool` and removes it.
  static std::string DrawFrom(std::vector<std::string>& pool);

  std::vector<engine::Node*> mToggleButtons;
  // Each toggle's horizontal place in the layout; a grid's lone last choice
  // is moved to the middle and back.
  std::vector<float> mToggleHomeX;
  int mShowButtonNum = 0;
};

}  // namespace vexilora
