/*
 * Drives the overlay that tells the player how a question went. OnLoad looks up the parts once,
 * and every later step tolerates a missing one. SetState must run before ScreenStart: it picks the
 * pictures and stores the flags that decide which animations the entrance and the exit play.
 * ScreenStart chains stamp, then panel, then onStartComplete, while the bonus and point marks run
 * on their own timers. ScreenStart and ScreenExit both raise mSerial, and each delayed step
 * compares its captured number with it, so steps left over from an earlier call do nothing.
 */
#include "game/play/AnswerScreen.h"

#include <cstdio>

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "game/common/SoundManager.h"
#include "game/common/ViewHelpers.h"
#include "game/ui/AdditionalAnimation.h"
#include "game/ui/ComboAnimation.h"
#include "game/ui/DialogParts.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/PointAnimation.h"
#include "game/ui/PopupAnimation.h"

namespace vexilora {

namespace {

// Adds an image to a node that has none, so the result is null only when the node itself is null.
engine::Image* ImageOf(engine::Node* node) {
  if (!node) return nullptr;
  return node->image() ? node->image() : &node->AddImage();
}

}  // namespace

void AnswerScreen::OnLoad() {
  engine::Node& root = node();
  const std::string winLost = views::Prop(props(), "winLostImage", "WinLostImage");
  const std::string combo = views::Prop(props(), "comboPointImage", "ComboPointImage");
  const std::string additional = views::Prop(props(), "additionalPointImage", "AdditionalPointImage");
  const std::string point = views::Prop(props(), "pointImage", "PointImage");
  const std::string panel = views::Prop(props(), "panel", "Panel");
  mWinLostNode = root.Find(winLost);
  mComboNode = root.Find(combo);
  mAdditionalNode = root.Find(additional);
  mPointNode = root.Find(point);
  // The default paths of the marks, the text and the buttons are built from `panel`, so a prop
  // that renames the panel moves them along with it.
  mPassMark = root.Find(views::Prop(props(), "passMark", panel + "/PassMark"));
  mLostMark = root.Find(views::Prop(props(), "lostMark", panel + "/LostMark"));
  winLostImage = ImageOf(mWinLostNode);
  comboPointImage = ImageOf(mComboNode);
  additionalPointImage = ImageOf(mAdditionalNode);
  pointImage = ImageOf(mPointNode);
  if (mWinLostNode) winLostImageAnim = mWinLostNode->Get<PopupAnimation>();
  if (mComboNode) comboPointAnim = mComboNode->Get<ComboAnimation>();
  if (mAdditionalNode) additionalPointAnim = mAdditionalNode->Get<AdditionalAnimation>();
  if (mPointNode) pointAnim = mPointNode->Get<PointAnimation>();
  popupAnim = DialogParts::FindPopupAnimation(*this, "panel", "Panel");
  bgImageAnim = DialogParts::FindFadeAnimation(*this, "background", "Background");
  answertText = views::TextAt(root, views::Prop(props(), "answerText", panel + "/AnswerText"));
  nextButton = root.Find(views::Prop(props(), "nextButton", panel + "/NextButton"));
  topButton = root.Find(views::Prop(props(), "topButton", panel + "/TopButton"));
  reportButton = root.Find(views::Prop(props(), "reportButton", panel + "/ReportButton"));

  // The callbacks are looked up at the tap, not here, so an owner may assign or replace them after
  // OnLoad.
  DialogParts::WireThrottled(nextButton, [this] {
    if (auto* sound = SoundManager::Instance()) sound->PlaySeOn();
    if (onTapNext) onTapNext();
  });
  DialogParts::WireThrottled(topButton, [this] {
    if (auto* sound = SoundManager::Instance()) sound->PlaySeOff();
    if (onTapTop) onTapTop();
  });
  DialogParts::WireThrottled(reportButton, [this] {
    if (onTapReport) onTapReport();
  });

  root.SetPosition({0.0f, 0.0f});
  root.SetActive(false);
}

// The number is padded to at least two digits, so 2 gives "02" and 12 stays "12". The buffer holds
// any 32-bit int, sign included.
std::string AnswerScreen::ComboSprite(int comboCount) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", comboCount);
  return std::string(COMBO_SPRITE_PREFIX) + digits;
}

std::string AnswerScreen::PointSprite(int points) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", points);
  return std::string(POINT_SPRITE_PREFIX) + digits + "pt";
}

void AnswerScreen::SetState(State value, int plusPoint, int comboCount, bool isAddtionalPoint) {
  mState = value;
  // A hidden picture keeps its old sprite, since only the node is switched off. The native size is
  // taken after the sprite is set because it depends on that sprite.
  auto setPicture = [](engine::Node* n, engine::Image* image, const std::string& sprite, bool shown) {
    if (!n || !image) return;
    n->SetActive(shown);
    if (!shown) return;
    image->sprite = sprite;
    image->SetNativeSize();
  };

  // A first right answer has no combo badge, and zero points show no mark. For example, Win with 7
  // points, a run of 3 and the bonus flag set shows "seikai_combo03", "seikai_excellent" and
  // "points/07pt"; Lost with the same numbers hides all three.
  mShowCombo = value == State::Win && comboCount > 1;
  mShowAdditional = value == State::Win;
  mShowPoint = value == State::Win && plusPoint > 0;
  setPicture(mComboNode, comboPointImage, mShowCombo ? ComboSprite(comboCount) : "", mShowCombo);
  setPicture(mAdditionalNode, additionalPointImage, isAddtionalPoint ? EXCELLENT_SPRITE : GOOD_SPRITE,
             mShowAdditional);
  setPicture(mPointNode, pointImage, mShowPoint ? PointSprite(plusPoint) : "", mShowPoint);
  // None stands for a passed question: it has its own mark on the panel but no stamp.
  if (mPassMark) mPassMark->SetActive(value == State::None);
  if (mLostMark) mLostMark->SetActive(value == State::Lost);
  switch (value) {
    case State::Win: setPicture(mWinLostNode, winLostImage, WIN_SPRITE, true); break;
    case State::Lost: setPicture(mWinLostNode, winLostImage, LOST_SPRITE, true); break;
    case State::None: setPicture(mWinLostNode, winLostImage, "", false); break;
  }
}

void AnswerScreen::ScreenStart(const std::string& answer) {
  // Steps scheduled below keep this number. If ScreenExit follows at once, it raises mSerial from
  // 1 to 2, and a step holding 1 returns without touching the screen.
  const int serial = ++mSerial;
  mOpen = true;
  node().SetActive(true);
  // Long answers (an order of four items, several right answers) are drawn
  // smaller to stay inside their box: the label is fitted (its minSize).
  views::SetText(answertText, answer);

  // Handed to the stamp as its completion, so the panel waits for it. After a pass there is no
  // stamp and the panel opens directly. Without a panel animation, onStartComplete is called
  // straight away.
  auto openPanel = [this, serial] {
    if (serial != mSerial) return;
    auto done = [this, serial] {
      if (serial == mSerial && onStartComplete) onStartComplete();
    };
    if (popupAnim)
      popupAnim->Open(done);
    else
      done();
  };
  if (popupAnim) popupAnim->Init();
  if (winLostImageAnim && mState != State::None)
    winLostImageAnim->Open(openPanel);
  else
    openPanel();
  if (mShowCombo && comboPointAnim) comboPointAnim->Open();
  if (bgImageAnim) bgImageAnim->Open();

  // The marks follow one after the other: the bonus mark, then the points,
  // which rise and fade again.
  engine::Scheduler::After(Token(), ADDITIONAL_DELAY, [this, serial] {
    // The delays add up because each timer starts inside the previous one: bonus mark at 0.2 s,
    // points at 0.533 s, points closing at 1.533 s after ScreenStart. None of them waits for the
    // stamp or the panel.
    if (serial != mSerial) return;
    if (mShowAdditional && additionalPointAnim) additionalPointAnim->Open();
    engine::Scheduler::After(Token(), POINT_DELAY, [this, serial] {
      if (serial != mSerial) return;
      if (mShowPoint && pointAnim) pointAnim->Open();
      engine::Scheduler::After(Token(), POINT_CLOSE_DELAY, [this, serial] {
        if (serial != mSerial) return;
        if (mShowPoint && pointAnim) pointAnim->Close();
      });
    });
  });
}

void AnswerScreen::ScreenExit() {
  if (!mOpen) return;
  const int serial = ++mSerial;
  // Cleared before the closing animations, so IsOpen is already false while they play and a second
  // ScreenExit returns early.
  mOpen = false;
  if (winLostImageAnim && mState != State::None) winLostImageAnim->Close();
  if (mShowAdditional && additionalPointAnim) additionalPointAnim->Close();
  if (mShowCombo && comboPointAnim) comboPointAnim->Close();
  if (mShowPoint && pointAnim) pointAnim->Close();
  if (bgImageAnim) bgImageAnim->Close();
  auto done = [this, serial] {
    // A ScreenStart during the exit makes this number stale; the overlay then stays visible and
    // onExitComplete is not called for the abandoned exit.
    if (serial != mSerial) return;
    // Hidden before the callback, so a handler that starts the screen again is not undone by this
    // line.
    node().SetActive(false);
    if (onExitComplete) onExitComplete();
  };
  if (popupAnim)
    popupAnim->Close(done);
  else
    done();
}

}  // namespace vexilora
