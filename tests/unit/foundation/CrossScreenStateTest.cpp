/*
 * Checks state that outlives a single screen: static fields, small flags kept both in memory and
 * in local storage, and components of which one at a time counts as the instance. Since this state
 * is process-wide, the order of calls inside a test matters, and several tests clear it midway to
 * imitate a new visit or a new process. Stored values are read back through LocalStorageUtils to
 * tell what was saved from what is only held in memory. The last test guards the fixed tables in
 * AppSettings against edits that break their totals.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/core/Behaviour.h"
#include "game/foundation/AppManager.h"
#include "game/foundation/AppSettings.h"
#include "game/foundation/DemoManager.h"
#include "game/foundation/LocalStorage.h"
#include "game/foundation/LocalStorageUtils.h"
#include "game/foundation/SingletonComponent.h"
#include "tests/unit/foundation/TestEnvironment.h"

using namespace vexilora;

namespace {

TEST(AppManager, PreviousSceneAndIconPaths) {
  EXPECT_FALSE(AppManager::IsPrevSceneName("TopPopup"));
  AppManager::SetPrevSceneName("Top");
  EXPECT_FALSE(AppManager::IsPrevSceneName("TopPopup"));
  AppManager::SetPrevSceneName("TopPopup");
  EXPECT_TRUE(AppManager::IsPrevSceneName("TopPopup"));
  EXPECT_EQ(AppManager::GetPrevSceneName(), "TopPopup");

  EXPECT_EQ(AppManager::GetUserIconPath(), vextest::CurrentDataDir() + "/user.jpg");
  // The member's name is itself the file name, with no extension added, unlike the user's own
  // picture.
  EXPECT_EQ(AppManager::GetMemberIconPath(AppSettings::kMemberNames[1]),
            vextest::CurrentDataDir() + "/月見里 しずく");
}

TEST(AppManager, BuiltinMemberPictureIsNamedInDecomposedForm) {
  // ず (U+305A) decomposes into す (U+3059) and the combining voiced mark U+3099.
  EXPECT_EQ(AppManager::GetMemberBuiltinImageName("月見里 しずく"),
            "members/月見里 しす\u3099く");
  // None of these characters carries a voiced mark, so decomposing leaves the name as it was.
  EXPECT_EQ(AppManager::GetMemberBuiltinImageName("朝凪 ひより"), "members/朝凪 ひより");
}

TEST(AppManager, ResetReturnsToProcessStart) {
  AppManager::checkUpdateDate = "2026/12/23";
  AppManager::localQuizUpdateId = 4;
  AppManager::userRankingType = 1;
  AppManager::overallRankingHistoryIdStr = "3";
  AppManager::SetPrevSceneName("Level");
  AppManager::Reset();
  EXPECT_EQ(AppManager::checkUpdateDate, "");
  EXPECT_EQ(AppManager::localQuizUpdateId, 0);
  EXPECT_EQ(AppManager::userRankingType, 0);
  EXPECT_EQ(AppManager::overallRankingHistoryIdStr, "");
  EXPECT_EQ(AppManager::GetPrevSceneName(), "");
}

TEST(DemoManager, DemoDrawFlag) {
  // The top screen writes "0" on load; the server asks for the demo draw.
  LocalStorage().Save(DemoManager::UseDemoQuizList, "0");
  EXPECT_TRUE(DemoManager::GetUseDemoQuizList(1));
  EXPECT_EQ(LocalStorageUtils::Load(DemoManager::UseDemoQuizList), "0");  // nothing stored
  // A catalogue answer without the demo draw latches "1" for the visit.
  EXPECT_FALSE(DemoManager::GetUseDemoQuizList(0));
  EXPECT_EQ(LocalStorageUtils::Load(DemoManager::UseDemoQuizList), "1");
  // The stored "1" now wins over the argument: the same call with 1 gave true while "0" was
  // stored. Only the reset below, which empties the key, lets 1 give true again.
  EXPECT_FALSE(DemoManager::GetUseDemoQuizList(1));
  DemoManager::ResetUseDemoQuizList();
  EXPECT_EQ(LocalStorageUtils::Load(DemoManager::UseDemoQuizList), "");
  EXPECT_TRUE(DemoManager::GetUseDemoQuizList(1));
}

TEST(DemoManager, ReviewStateAndReleaseFlag) {
  EXPECT_EQ(DemoManager::GetAppReviewState(), GO_CHECK_TO_SERVER);
  EXPECT_TRUE(DemoManager::IsAppReview(GO_CHECK_TO_SERVER));
  DemoManager::SetAppReview(SHOW_APP_REVIEW_POPUP);
  EXPECT_EQ(LocalStorageUtils::Load("app_review1_state"), "1");
  EXPECT_TRUE(DemoManager::IsAppReviewShowAppReviewPopup());
  DemoManager::SetAppReview(APP_REVIEWED);
  EXPECT_FALSE(DemoManager::IsAppReviewShowAppReviewPopup());
  DemoManager::ResetAppReview();
  EXPECT_EQ(DemoManager::GetAppReviewState(), 0);
  LocalStorageUtils::Save("app_review1_state", "x1");
  // Stored text that is not a number throws instead of falling back to a default state, so callers
  // that read a damaged value get the exception.
  EXPECT_THROW(DemoManager::GetAppReviewState(), std::invalid_argument);

  DemoManager::LoadAppReleased();  // empty: unchanged
  EXPECT_EQ(DemoManager::GetAppReleased(), 0);
  DemoManager::SaveAppReleased();
  EXPECT_EQ(LocalStorageUtils::Load("app_released"), "1");
  // Reset drops the flag held in memory but leaves the stored "1", so the following load has to
  // bring it back from the file.
  DemoManager::Reset();  // a new process
  DemoManager::LoadAppReleased();
  EXPECT_EQ(DemoManager::GetAppReleased(), 1);
}

// The smallest possible component: it passes itself as the template argument, which gives it an
// instance of its own, and the id tells the objects apart.
class Player : public SingletonComponent<Player> {
 public:
  explicit Player(int id) : id(id) {}
  int id;
};

TEST(SingletonComponent, TheFirstLiveComponentIsTheInstance) {
  // The instance is kept per type for the whole process, so each test clears it before relying on
  // who comes first.
  Player::ResetInstance();
  EXPECT_EQ(Player::Instance(), nullptr);
  EXPECT_EQ(Player::TypeName(), "Player");
  auto first = std::make_unique<Player>(1);
  auto second = std::make_unique<Player>(2);
  ASSERT_NE(Player::Instance(), nullptr);
  EXPECT_EQ(Player::Instance()->id, 1);
  // The second screen's player sees it is not the instance and goes away.
  if (Player::Instance() != second.get()) second.reset();
  EXPECT_EQ(Player::Instance()->id, 1);
  // Destroying the instance must also withdraw it. Otherwise Instance would return a dangling
  // pointer, and the third player could not take over.
  first.reset();
  EXPECT_EQ(Player::Instance(), nullptr);
  auto third = std::make_unique<Player>(3);
  EXPECT_EQ(Player::Instance()->id, 3);
}

// Also a Behaviour, because the test below needs DoDestroy, which ends a component's life before
// its memory is freed.
class Jukebox : public engine::Behaviour, public SingletonComponent<Jukebox> {};

TEST(SingletonComponent, AComponentBeingDestroyedIsPassedOver) {
  Jukebox::ResetInstance();
  Jukebox first;
  Jukebox second;
  EXPECT_EQ(Jukebox::Instance(), &first);
  first.DoDestroy();  // its screen is being left; the object is freed later
  // first is still a valid object on the stack here, so the switch to second comes from DoDestroy
  // and not from a destructor. It also shows that later components are remembered while an earlier
  // one is the instance.
  EXPECT_EQ(Jukebox::Instance(), &second);
}

TEST(AppSettings, DrawTablesDrawTenQuizzesPerLevel) {
  ASSERT_EQ(AppSettings::kMemberNames.size(), 5u);
  EXPECT_EQ(AppSettings::kMemberNames[0], "朝凪 ひより");
  // The names and the group count are declared separately, so adding a group means changing both.
  EXPECT_EQ(AppSettings::kGroupNames.size(), static_cast<size_t>(AppSettings::QUIZ_GROUP_NUM));
  for (const auto* table : {&AppSettings::kGroupNumOfLevel, &AppSettings::kGroupNumOfLevelDemo}) {
    for (const auto& row : *table) {
      int sum = 0;
      for (int n : row) sum += n;
      // A row holds how many quizzes one level takes from each group. Moving a quiz between groups
      // keeps the sum, while raising one entry alone breaks it, in the demo table as well as the
      // normal one.
      EXPECT_EQ(sum, 10);
    }
  }
}

}  // namespace
