/*
 * Makes the game's behaviour classes known to the engine and puts the game's process-wide values
 * back to their initial state. The two functions are free functions that share no variables, and
 * neither calls the other. Registration is what lets a layout ask for a class by its name, so it
 * has to run before the first layout that names one is loaded. Headers such as Election.h,
 * DataDirectory.h and SaveFailureNotice.h are here for the reset alone, which is why those classes
 * have no registration line.
 */
#include "game/GameSetup.h"

#include "engine/core/Behaviour.h"
#include "engine/core/LineBreaker.h"
#include "game/common/SoundManager.h"
#include "game/foundation/AppSettings.h"
#include "game/foundation/DataDirectory.h"
#include "game/foundation/FoundationState.h"
#include "game/foundation/LocalStorage.h"
#include "game/play/AnswerScreen.h"
#include "game/play/GameOverScreen.h"
#include "game/play/LifesView.h"
#include "game/play/OnScreenKeyboard.h"
#include "game/play/QuizHeader.h"
#include "game/play/QuizPlayState.h"
#include "game/play/QuizViewController.h"
#include "game/play/TextAnim.h"
#include "game/play/TypeBlankView.h"
#include "game/play/TypeChoice4View.h"
#include "game/play/TypeMulti4ImageView.h"
#include "game/play/TypeMulti8ImageView.h"
#include "game/play/TypeMultiView.h"
#include "game/play/TypeOrderView.h"
#include "game/play/TypeTextInputView.h"
#include "game/play/TypeViewButtonAnimation.h"
#include "game/play/TypeViewFadeAnimation.h"
#include "game/play/TypeYesNoView.h"
#include "game/profile/EditUserPopup.h"
#include "game/profile/MemberViewController.h"
#include "game/profile/ProfileViewController.h"
#include "game/profile/UserSettingsPopup.h"
#include "game/profile/UserSettingsView.h"
#include "game/progression/BonusScreen.h"
#include "game/progression/ChallengeView.h"
#include "game/progression/DailyHeartGiftPopupPresenter.h"
#include "game/progression/ExchangeCoinScreen.h"
#include "game/progression/ExchangeHeartScreen.h"
#include "game/progression/FavoriteSettingButton.h"
#include "game/progression/Header.h"
#include "game/progression/HeartCountView.h"
#include "game/progression/LevelViewController.h"
#include "game/progression/LevelupScreen.h"
#include "game/progression/LoginBonusPopupPresenter.h"
#include "game/progression/LoginBonusScreen.h"
#include "game/progression/PlayItemCountView.h"
#include "game/progression/ProgressionState.h"
#include "game/progression/ScoreViewController.h"
#include "game/progression/StartViewController.h"
#include "game/quiz/QuizImage.h"
#include "game/quiz/QuizImages.h"
#include "game/rankings/Board.h"
#include "game/rankings/BoardAnimation.h"
#include "game/rankings/OverallHistoryViewController.h"
#include "game/rankings/OverallRankingHeader.h"
#include "game/rankings/OverallViewController.h"
#include "game/rankings/RankingHeader.h"
#include "game/rankings/RankingHistoryViewController.h"
#include "game/rankings/RankingViewController.h"
#include "game/rankings/UserRankingViewController.h"
#include "game/screens/top/TopViewController.h"
#include "game/server/Election.h"
#include "game/ui/AdditionalAnimation.h"
#include "game/ui/BackgroundPopup.h"
#include "game/ui/BgImage.h"
#include "game/ui/ComboAnimation.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/FallAnimation.h"
#include "game/ui/HouseRewardVideo.h"
#include "game/ui/LoadingPopup.h"
#include "game/ui/NetworkPopup.h"
#include "game/ui/PointAnimation.h"
#include "game/ui/PopupAnimation.h"
#include "game/ui/RewardMovie.h"
#include "game/ui/SaveFailureNotice.h"
#include "game/ui/TwoButtonPopup.h"
#include "game/ui/YesNoPopup.h"
#include "game/ui/YesPopup.h"

namespace vexilora {

// The name in a layout is the class name given here, as in "behaviours": ["SoundManager"], so
// renaming a class means changing the layouts that name it too. A new behaviour needs its header
// included above and a line in its area's group. The loop at the end takes the names straight from
// AppSettings::kMemberNames, so a member added to that table is kept whole without a change here.
void RegisterBehaviours() {
  // One line per behaviour, grouped by area.
  VEX_REGISTER_BEHAVIOUR(LocalStorage);
  // Listing this behaviour in more than one layout is allowed for: a player that loads while
  // another holds the single instance destroys its own node in OnLoad.
  VEX_REGISTER_BEHAVIOUR(SoundManager);
  // The progression area starts here and runs down to ChallengeView.
  VEX_REGISTER_BEHAVIOUR(Header);
  VEX_REGISTER_BEHAVIOUR(ExchangeCoinScreen);
  VEX_REGISTER_BEHAVIOUR(ExchangeHeartScreen);
  VEX_REGISTER_BEHAVIOUR(FavoriteSettingButton);
  VEX_REGISTER_BEHAVIOUR(LoginBonusScreen);
  VEX_REGISTER_BEHAVIOUR(ScoreViewController);
  VEX_REGISTER_BEHAVIOUR(BonusScreen);
  VEX_REGISTER_BEHAVIOUR(LevelupScreen);
  VEX_REGISTER_BEHAVIOUR(LoginBonusPopupPresenter);
  VEX_REGISTER_BEHAVIOUR(DailyHeartGiftPopupPresenter);
  VEX_REGISTER_BEHAVIOUR(LevelViewController);
  VEX_REGISTER_BEHAVIOUR(StartViewController);
  VEX_REGISTER_BEHAVIOUR(HeartCountView);
  VEX_REGISTER_BEHAVIOUR(PlayItemCountView);
  VEX_REGISTER_BEHAVIOUR(ChallengeView);
  // The rankings area, down to UserRankingViewController.
  VEX_REGISTER_BEHAVIOUR(RankingHeader);
  VEX_REGISTER_BEHAVIOUR(Board);
  VEX_REGISTER_BEHAVIOUR(BoardAnimation);
  VEX_REGISTER_BEHAVIOUR(RankingViewController);
  VEX_REGISTER_BEHAVIOUR(RankingHistoryViewController);
  VEX_REGISTER_BEHAVIOUR(OverallViewController);
  VEX_REGISTER_BEHAVIOUR(OverallHistoryViewController);
  VEX_REGISTER_BEHAVIOUR(OverallRankingHeader);
  VEX_REGISTER_BEHAVIOUR(UserRankingViewController);
  VEX_REGISTER_BEHAVIOUR(MemberViewController);
  VEX_REGISTER_BEHAVIOUR(ProfileViewController);
  VEX_REGISTER_BEHAVIOUR(EditUserPopup);
  VEX_REGISTER_BEHAVIOUR(UserSettingsPopup);
  VEX_REGISTER_BEHAVIOUR(UserSettingsView);
  // Shared pieces from game/ui, backgrounds, animations and popups, down to NetworkPopup.
  VEX_REGISTER_BEHAVIOUR(BgImage);
  VEX_REGISTER_BEHAVIOUR(PopupAnimation);
  VEX_REGISTER_BEHAVIOUR(FadeAnimation);
  VEX_REGISTER_BEHAVIOUR(AdditionalAnimation);
  VEX_REGISTER_BEHAVIOUR(ComboAnimation);
  VEX_REGISTER_BEHAVIOUR(FallAnimation);
  VEX_REGISTER_BEHAVIOUR(PointAnimation);
  VEX_REGISTER_BEHAVIOUR(YesPopup);
  VEX_REGISTER_BEHAVIOUR(BackgroundPopup);
  VEX_REGISTER_BEHAVIOUR(YesNoPopup);
  VEX_REGISTER_BEHAVIOUR(TwoButtonPopup);
  VEX_REGISTER_BEHAVIOUR(LoadingPopup);
  VEX_REGISTER_BEHAVIOUR(NetworkPopup);
  VEX_REGISTER_BEHAVIOUR(QuizImage);
  // The play area, down to LifesView.
  VEX_REGISTER_BEHAVIOUR(TypeViewButtonAnimation);
  VEX_REGISTER_BEHAVIOUR(TypeViewFadeAnimation);
  VEX_REGISTER_BEHAVIOUR(TypeChoice4View);
  VEX_REGISTER_BEHAVIOUR(TypeYesNoView);
  VEX_REGISTER_BEHAVIOUR(TypeMultiView);
  VEX_REGISTER_BEHAVIOUR(TypeMulti4ImageView);
  VEX_REGISTER_BEHAVIOUR(TypeMulti8ImageView);
  VEX_REGISTER_BEHAVIOUR(TypeBlankView);
  VEX_REGISTER_BEHAVIOUR(TypeOrderView);
  VEX_REGISTER_BEHAVIOUR(TypeTextInputView);
  VEX_REGISTER_BEHAVIOUR(OnScreenKeyboard);
  VEX_REGISTER_BEHAVIOUR(QuizViewController);
  VEX_REGISTER_BEHAVIOUR(AnswerScreen);
  VEX_REGISTER_BEHAVIOUR(GameOverScreen);
  VEX_REGISTER_BEHAVIOUR(QuizHeader);
  VEX_REGISTER_BEHAVIOUR(TextAnim);
  VEX_REGISTER_BEHAVIOUR(LifesView);
  // These two also come from game/ui. HouseRewardVideo has a class-wide ads switch besides, which
  // ResetAllState turns on again.
  VEX_REGISTER_BEHAVIOUR(HouseRewardVideo);
  VEX_REGISTER_BEHAVIOUR(RewardMovie);
  VEX_REGISTER_BEHAVIOUR(TopViewController);
  // No line breaks inside a member's name.
  for (const auto& name : AppSettings::kMemberNames) engine::LineBreaker::KeepWhole(name);
}

// Tests run in one process, so a value held in a static outlives the test that changed it and
// would leak into the next one. A new process-wide value therefore needs a reset, either inside
// its area's function or as a line of its own here.
void ResetAllState() {
  // The first four calls each cover a whole area; the lines after them deal with single classes
  // that hold class-wide values of their own.
  ResetFoundationState();
  ResetProgressionState();
  ResetQuizPlayState();
  ResetQuizImageState();
  // The switch is set to its value outright, so a test that turned ads off does not leave them off
  // for the tests that follow.
  HouseRewardVideo::SetAdsEnabled(true);
  Election::Reset();
  // Replaces whatever handler an earlier test installed, which could otherwise still be called
  // after the things it refers to are gone. This comes before the notice itself is reset.
  DataDirectory::SetOnSavesFailing(nullptr);
  SaveFailureNotice::Reset();
  // NetworkPopup and MemberViewController are registered as behaviours too, but these calls need
  // no instance: they concern what the class holds, which destroying a node would not bring back.
  NetworkPopup::Reset();
  MemberViewController::Reset();
}

}  // namespace vexilora
