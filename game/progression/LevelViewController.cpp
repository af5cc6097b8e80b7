/*
 * Locks the cards above the stored level, answers taps on open and locked cards, and records the
 * unlocks that finished plays earn. OnLoad fills three lists of buttons, locks and arrows that
 * share one index, the level id, and OnStart then sets their state from local storage. The static
 * methods need no screen: they work on two stored values, which a screen picks up at its next
 * OnStart.
 */
#include "game/progression/LevelViewController.h"

#include <algorithm>
#include <string>

#include "engine/core/Components.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Tween.h"
#include "game/common/SoundManager.h"
#include "game/common/ViewHelpers.h"
#include "game/foundation/AppReviewState.h"
#include "game/foundation/DemoManager.h"
#include "game/foundation/LocalStorage.h"
#include "game/progression/AppReviewRequest.h"
#include "game/progression/Header.h"
#include "game/server/StoreLinks.h"
#include "game/ui/Popup.h"
#include "game/ui/YesNoPopup.h"

namespace vexilora {

namespace {

// How far a locked card swings each way when tapped.
constexpr float SHAKE = 10.0f;

// std::stoi stops quietly at the first character it cannot use, so the length read is compared
// with the whole text: "3x" reads as 3 with one character of two used and is refused. Empty and
// out-of-range texts throw too, and all of these end as 0.
int ReadLevelId(const std::string& text) {
  try {
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used != text.size()) throw std::invalid_argument("trailing characters");
    return value;
  } catch (const std::exception&) {
    engine::Log::Warn("level select: the stored level \"{}\" is not a number; level 0 only", text);
    return 0;
  }
}

}  // namespace

int LevelViewController::UnlockedLevelId() {
  // Level 0 is always open, whatever the file says.
  return std::max(0, ReadLevelId(LocalStorage().LoadWithDefault(LocalStorage::UnlockedLevelId, "0")));
}

bool LevelViewController::IsWeekChallengeUnlocked() {
  return LocalStorage().Load(LocalStorage::UnlockedWeekChallenge) == "1";
}

void LevelViewController::UnlockNextQuizLevel(int playLevel) {
  if (playLevel == LEVEL_WEEK_CHALLENGE) return;
  LocalStorage storage;
  int value = playLevel;
  // With 3 stored, finishing level 3 saves 4, which also reaches WEEK_CHALLENGE_OPEN_LEVEL and
  // sets the weekly flag. Replaying level 2 leaves value at 2 and saves nothing, so a replay
  // cannot lower the stored level.
  if (playLevel >= UnlockedLevelId()) {
    value = playLevel + 1;
    storage.Save(LocalStorage::UnlockedLevelId, std::to_string(value));
  }
  if (value >= WEEK_CHALLENGE_OPEN_LEVEL) storage.Save(LocalStorage::UnlockedWeekChallenge, "1");
}

void LevelViewController::OnLoad() {
  canvas = &node();  // the controller sits on the scene's canvas
  contentOfScrollView = node().Find(views::Prop(props(), "content", "LevelList/Content"));
  bakcButton = node().Find(views::Prop(props(), "backButton", "TitleBar/BackButton"));
  userModel.Load();

  mButtonNum = LEVEL_NUM;
  mLevelButtons.clear();
  mLockObjs.clear();
  mArrowObjs.clear();
  // Cards count from 1 in the layout and from 0 here, so "Image7" is level 6. A missing part is
  // stored as null rather than skipped, which keeps the three lists the same length.
  for (int i = 0; i < mButtonNum; ++i) {
    const std::string cell = "Image" + std::to_string(i + 1);
    engine::Node* button = contentOfScrollView ? contentOfScrollView->Find(cell + "/Button") : nullptr;
    engine::Node* lock = contentOfScrollView ? contentOfScrollView->Find(cell + "/LockImage") : nullptr;
    if (!button) engine::Log::Error("level select: the layout has no {}/Button", cell);
    mLevelButtons.push_back(button);
    mLockObjs.push_back(lock);
    mArrowObjs.push_back(contentOfScrollView ? contentOfScrollView->Find(cell + "/Arrow") : nullptr);
    if (button && button->button()) button->button()->OnClick([this, i] { DidTapLevelButton(i); });
    if (lock && lock->button()) lock->button()->OnClick([this, i] { DidTapLockedLevel(i); });
  }

  loadingIndicator = &Popup::CreateLoadingIndicator(*canvas);
}

void LevelViewController::OnStart() {
  const int unlocked = UnlockedLevelId();
  for (int id = unlocked + 1; id < mButtonNum; ++id) LockButton(id);
  // This has to follow the loop, which could otherwise lock the weekly card again.
  if (DemoManager::GetAppReleased() == 1 && IsWeekChallengeUnlocked()) UnlockButton(LEVEL_WEEK_CHALLENGE);

  if (auto* sound = SoundManager::Instance()) sound->StartBgm(SoundManager::BGM_SELECT);
  AppReviewRequest::RequestIfNeeded(networkUtils, Token());

  if (bakcButton && bakcButton->button()) {
    bakcButton->button()->RemoveAllListeners();
    bakcButton->button()->OnClick([this] { DidTapBackButton(); });
  }
  if (auto* header = node().FindBehaviourInChildren<Header>()) header->UpdateParams();
}

void LevelViewController::OnBackKey() { DidTapBackButton(); }

void LevelViewController::LockButton(int buttonId) {
  // One size check covers all three lists because OnLoad fills them together; before OnLoad they
  // are empty and the call does nothing.
  if (buttonId < 0 || buttonId >= static_cast<int>(mLevelButtons.size())) return;
  views::SetInteractable(mLevelButtons[buttonId], false);
  if (auto* lock = mLockObjs[buttonId]) lock->SetActive(true);
  if (auto* arrow = mArrowObjs[buttonId]) arrow->SetActive(false);
}

void LevelViewController::UnlockButton(int buttonId) {
  if (buttonId < 0 || buttonId >= static_cast<int>(mLevelButtons.size())) return;
  views::SetInteractable(mLevelButtons[buttonId], true);
  if (auto* lock = mLockObjs[buttonId]) lock->SetActive(false);
  if (auto* arrow = mArrowObjs[buttonId]) arrow->SetActive(true);
}

void LevelViewController::DidTapLevelButton(int buttonId) {
  if (buttonId == REWARD_BUTTON_ID) {
    // Any other state falls through and level 4 starts like the rest; both early returns leave the
    // play model as it was.
    const std::int32_t state = AppReviewRequest::State();
    if (state == GO_CHECK_TO_SERVER) {
      Popup::OpenYesPopup(*canvas, Popup::NotRequiredLevelMessage);
      return;
    }
    if (state == SHOW_APP_REVIEW_POPUP) {
      OpenReviewPopup();
      return;
    }
  }
  views::PlayClick();
  playModel.SetPlayLevel(buttonId);
  playModel.SetWeekChallenge(buttonId == LEVEL_WEEK_CHALLENGE);
  engine::SceneManager::Load("Start");
}

void LevelViewController::DidTapLockedLevel(int buttonId) {
  if (buttonId < 0 || buttonId >= static_cast<int>(mLockObjs.size()) || !mLockObjs[buttonId]) return;
  views::PlayClick();
  engine::Node& lock = *mLockObjs[buttonId];
  // A short shake of the whole card about its place in the list.
  if (engine::Node* cell = lock.parent()) {
    // A repeated tap stops the running shake first, so that two tweens do not pull at one card.
    // The shake does not end in the middle, so OnComplete puts the card back at 0, the x it is
    // taken to rest at.
    engine::Tweens::KillOn(*cell);
    cell->SetPositionX(-SHAKE);
    engine::Tweens::MoveX(*cell, SHAKE, 0.05)
        .SetLoops(6, engine::LoopType::Yoyo)
        .SetOwner(Token())
        .OnComplete([cell] { cell->SetPositionX(0.0f); });
  }
  // The tip pops up over the lock and fades after a while.
  if (engine::Node* tip = lock.Find("Tip")) {
    // Stopping the old tweens keeps an earlier fade from hiding a tip that was just tapped again.
    // The tip grows from 0.8 to full size in 0.2 seconds, starts to fade at 2.0 and is switched
    // off at about 2.3.
    engine::Tweens::KillOn(*tip);
    tip->SetActive(true);
    tip->SetOpacity(1.0f);
    tip->SetScale(0.8f);
    engine::Tweens::Scale(*tip, 1.0f, 0.2).SetEase(engine::Ease::BackOut).SetOwner(Token());
    engine::Tweens::Opacity(*tip, 0.0f, 0.3)
        .SetDelay(LOCK_TIP_SECONDS)
        .SetOwner(Token())
        .OnComplete([tip] { tip->SetActive(false); });
  }
}

void LevelViewController::OpenReviewPopup() {
  engine::Node& popupNode = Popup::Create(Popup::YES_NO_POPUP, *canvas);
  auto* popup = popupNode.Get<YesNoPopup>();
  if (!popup) {
    engine::Log::Error("level select: the review question has no YesNoPopup");
    popupNode.Destroy();
    return;
  }
  // The lambda captures nothing, so it does not depend on this screen still being there when the
  // popup closes.
  popup->onYesClosed = [] {
    StoreLinks::OpenAppPage();
    DemoManager::SetAppReview(APP_REVIEWED);
  };
  popup->Open(*canvas, REVIEW_POPUP_TITLE);
}

void LevelViewController::DidTapBackButton() {
  if (auto* sound = SoundManager::Instance()) sound->PlaySeOff();
  engine::SceneManager::Load("Top");
}

}  // namespace vexilora
