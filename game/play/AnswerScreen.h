#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Scheduler.h"

namespace engine {
class Image;
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class AdditionalAnimation;
class ComboAnimation;
class FadeAnimation;
class PointAnimation;
class PopupAnimation;

// The overlay after every question (template "AnswerScreen"): the 正解 or
// 不正解 stamp, the combo badge, the excellent or good mark, the points won
// and the right answer, with the next, top and report buttons.
//
// Parts (props may name other paths): "Background" (FadeAnimation),
// "WinLostImage" (PopupAnimation), "ComboPointImage" (ComboAnimation),
// "AdditionalPointImage" (AdditionalAnimation), "PointImage"
// (PointAnimation), "Panel" (PopupAnimation) with "Panel/AnswerText",
// "Panel/NextButton", "Panel/TopButton", "Panel/ReportButton", and
// "Panel/PassMark" and "Panel/LostMark", the words shown on the card after a
// pass and after a wrong answer.
class AnswerScreen : public engine::Behaviour {
 public:
  enum class State : std::int32_t { None = 0, Win = 1, Lost = 2 };

  static constexpr const char* WIN_SPRITE = "answerScreen/seikai001";
  static constexpr const char* LOST_SPRITE = "answerScreen/huseikai001";
  static constexpr const char* COMBO_SPRITE_PREFIX = "answerScreen/seikai_combo";
  static constexpr const char* EXCELLENT_SPRITE = "answerScreen/seikai_excellent";
  static constexpr const char* GOOD_SPRITE = "answerScreen/seikai_good";
  static constexpr const char* POINT_SPRITE_PREFIX = "answerScreen/points/";
  // Steps of the entrance after ScreenStart, seconds.
  static constexpr double ADDITIONAL_DELAY = 0.2;
  static constexpr double POINT_DELAY = 0.333;
  static constexpr double POINT_CLOSE_DELAY = 1.0;

  std::function<void()> onStartComplete;
  std::function<void()> onExitComplete;
  std::function<void()> onTapNext;
  std::function<void()> onTapTop;
  std::function<void()> onTapReport;

  engine::Image* winLostImage = nullptr;
  engine::Image* comboPointImage = nullptr;
  engine::Image* additionalPointImage = nullptr;
  engine::Image* pointImage = nullptr;
  PopupAnimation* winLostImageAnim = nullptr;
  ComboAnimation* comboPointAnim = nullptr;
  AdditionalAnimation* additionalPointAnim = nullptr;
  PointAnimation* pointAnim = nullptr;
  PopupAnimation* popupAnim = nullptr;
  FadeAnimation* bgImageAnim = nullptr;
  engine::Text* answertText = nullptr;
  engine::Node* nextButton = nullptr;
  engine::Node* topButton = nullptr;
  engine::Node* reportButton = nullptr;

  void OnLoad() override;

  // Chooses the pictures of the outcome; called before ScreenStart.
  void SetState(State value, int plusPoint, int comboCount, bool isAddtionalPoint);
  // Shows the overlay with `answer` and plays its entrance.
  void ScreenStart(const std::string& answer);
  // Plays the exit; then onExitComplete and the overlay is hidden.
  void ScreenExit();

  bool IsOpen() const { return mOpen; }
  State state() const { return mState; }

  // "answerScreen/seikai_combo02" for a run of 2 … (two digits).
  static std::string ComboSprite(int comboCount);
  // "answerScreen/points/07pt" for 7 points.
  static std::string PointSprite(int points);

 private:
  engine::Node* mWinLostNode = nullptr;
  engine::Node* mComboNode = nullptr;
  engine::Node* mAdditionalNode = nullptr;
  engine::Node* mPointNode = nullptr;
  engine::Node* mPassMark = nullptr;
  engine::Node* mLostMark = nullptr;
  State mState = State::None;
  bool mShowCombo = false;
  bool mShowAdditional = false;
  bool mShowPoint = false;
  bool mOpen = false;
  // Bumped by every start and exit, so that the timed steps of an older
  // entrance never run into a newer one.
  int mSerial = 0;
};

}  // namespace vexilora
