#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/play/PlayModel.h"
#include "game/progression/UserModel.h"
#include "game/server/NetworUtils.h"

namespace engine {
class Node;
}

namespace vexilora {

// The "Level" screen: the seven quiz levels as cards in a scrolling list.
// Levels open one after another as plays of the highest open level finish;
// the weekly challenge (level 6) opens once the store release is live and a
// play of level 3 or above has finished. Level 4 may be held back by the
// server's review gate until the player has gone to the store page. A card
// sets the play's level and whether it is the weekly challenge, and opens
// "Start"; back opens "Top".
//
// Layout parts (props may name other paths): the cards under
// "LevelList/Content", each "Image1" … "Image7" with its "Button", its
// "Arrow" (shown while the card is open; its place is the lock picture's
// padlock) and its "LockImage" (a button of its own, so that a tap on a
// locked card still answers: the card shakes and the lock's "Tip" says
// what opens it); "TitleBar/BackButton"; the header "Header".
class LevelViewController : public engine::Behaviour {
 public:
  static constexpr int LEVEL_SUPER_HARD = 3;
  static constexpr int REWARD_BUTTON_ID = 4;
  static constexpr int LEVEL_IMAGE_SUPER_HARD = 5;
  static constexpr int LEVEL_WEEK_CHALLENGE = 6;
  static constexpr int LEVEL_NUM = 7;
  // Stored level id from which a finished play opens the weekly challenge.
  static constexpr int WEEK_CHALLENGE_OPEN_LEVEL = 4;
  // How long a locked card's tip stays before it fades.
  static constexpr double LOCK_TIP_SECONDS = 2.0;
  static constexpr const char* REVIEW_POPUP_TITLE =
      "アプリのレビューをすると遊べるようになります。\nレビューしますか？";

  void OnLoad() override;
  void OnStart() override;
  void OnBackKey() override;

  // The card of `buttonId` cannot be pressed and shows its lock picture
  // instead of its arrow.
  void LockButton(int buttonId);
  // The card can be pressed again; its lock picture is hidden, its arrow shown.
  void UnlockButton(int buttonId);
  void LockRewardButton() { LockButton(REWARD_BUTTON_ID); }
  void DidTapLevelButton(int buttonId);
  void DidTapBackButton();
  // A tap on the lock picture of a card that is not open yet.
  void DidTapLockedLevel(int buttonId);
  // The yes/no question of the review gate: yes opens the store page and
  // lets level 4 be played.
  void OpenReviewPopup();

  // The highest playable level id as stored ("unlocked_level_id", "0" when
  // none); a value that does not read as a number counts as 0.
  static int UnlockedLevelId();
  // Whether the stored flag of the weekly challenge is set.
  static bool IsWeekChallengeUnlocked();
  // The unlocks of a finished play of `playLevel` (called by the quiz screen
  // after its tenth question): the next level opens when the play was of the
  // highest open level, and the weekly challenge once that reaches level 4.
  // Nothing for the weekly challenge itself.
  static void UnlockNextQuizLevel(int playLevel);

  engine::Node* canvas = nullptr;
  engine::Node* contentOfScrollView = nullptr;
  engine::Node* bakcButton = nullptr;
  engine::Node* loadingIndicator = nullptr;
  int mButtonNum = LEVEL_NUM;
  std::vector<engine::Node*> mLevelButtons;
  std::vector<engine::Node*> mLockObjs;
  std::vector<engine::Node*> mArrowObjs;
  NetworUtils networkUtils;
  PlayModel playModel;
  UserModel userModel;
};

}  // namespace vexilora
