/*
 * Follows heart recovery from the first server time of a process through countdown, background
 * time and spending. One heart is due for every 900 seconds since the stored anchor, up to five
 * hearts. A counter does nothing until ReceiveServerTime has accepted a time; from then on its
 * clock runs with engine::Clock, which the tests move by hand. The counter changes the hearts in
 * the UserModel it is given and stores the new anchor itself.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Clock.h"
#include "game/foundation/FileUtils.h"
#include "game/foundation/LocalFileRepository.h"
#include "game/progression/HeartCountView.h"
#include "game/progression/ProgressionState.h"
#include "game/progression/RecoverCounter.h"
#include "game/progression/UserModel.h"
#include "tests/unit/foundation/TestEnvironment.h"

using namespace vexilora;

namespace {

// What the heart view shows for the counter: "+" and the hearts above five,
// or the countdown.
std::string CountText(const RecoverCounter& counter, std::int32_t heartNum) {
  // The heart count matters only once the counter has a server time; before that the placeholder
  // text is passed through.
  return HeartCountView::CountText(heartNum, counter.GetRemainingTimeStr());
}

// No real waiting takes place: the counter's remoteTime moves by the same number of seconds.
void Advance(double seconds) { engine::Clock::Instance().Advance(seconds); }

// Hearts held and the anchor stored by the last run of the game.
void Given(int hearts, const std::string& anchor) {
  LocalFileRepository().SaveData("user", "{\"heartNum\":" + std::to_string(hearts) + "}");
  // An empty anchor writes no recover record at all, which stands for a player whose counter has
  // never run.
  if (!anchor.empty()) LocalFileRepository().SaveData("recover", "{\"updatedDate\":\"" + anchor + "\"}");
}

// Reads through a second counter without ResetProgressionState, so the counter under test can
// carry on afterwards.
std::string StoredAnchor() { return RecoverCounter().Entity().updatedDate; }

TEST(HeartRecovery, ServerTimeCreditsTheHeartsDueWhileClosed) {
  struct Case {
    const char* name;
    int hearts;
    const char* serverNow;  // anchor is 2026-12-23 08:00:00
    int expectHearts;
    bool counting;
    const char* countText;
  };
  const Case cases[] = {
      // 2 h 10 min: 8 hearts due, topped up to 5, no countdown.
      {"closed 2h10", 1, "2026-12-23 10:10:00", 5, false, "+0"},
      // 20 min: one heart; the anchor moves to now, a full countdown starts.
      {"closed 20min", 3, "2026-12-23 08:20:00", 4, true, "15:00"},
      // 10 min: nothing credited, 600 s carry over.
      {"closed 10min", 3, "2026/12/23 08:10:00", 3, true, "05:00"},
      // A server clock behind the anchor credits nothing and carries nothing.
      {"clock back", 2, "2026-12-23 07:00:00", 2, true, "15:00"},
  };
  for (const Case& c : cases) {
    // The records stay in memory between cases, so without this reset the files written by Given
    // would not be read.
    vexilora::ResetProgressionState();
    Given(c.hearts, "2026-12-23 08:00:00");
    UserModel user;
    user.Load();
    RecoverCounter counter;
    counter.Load();
    EXPECT_EQ(counter.GetRemainingTimeStr(), "初期化中");
    // Time spent closed is credited in whole hearts. Once a heart is credited the rest is dropped:
    // 1200 s give one heart, and the 300 s left over do not shorten the new countdown.
    counter.ReceiveServerTime(c.serverNow, user);
    EXPECT_TRUE(counter.IsInitialized()) << c.name;
    EXPECT_EQ(user.Entity().heartNum, c.expectHearts) << c.name;
    EXPECT_EQ(counter.IsCounting(), c.counting) << c.name;
    EXPECT_EQ(CountText(counter, user.Entity().heartNum), c.countText) << c.name;
  }
}

TEST(HeartRecovery, TheFirstAnchorIsTheServerTimeAndOnlyOnce) {
  Given(2, "");
  UserModel user;
  RecoverCounter counter;
  // A refused time leaves the counter uninitialized, so the next valid answer can still set the
  // anchor.
  EXPECT_THROW(counter.ReceiveServerTime("not a time", user), std::invalid_argument);
  EXPECT_FALSE(counter.IsInitialized());
  EXPECT_EQ(StoredAnchor(), "");
  counter.ReceiveServerTime("2026-12-23 08:00:00", user);
  EXPECT_EQ(StoredAnchor(), "2026-12-23 08:00:00");
  EXPECT_EQ(user.Entity().heartNum, 2);  // nothing before the first anchor
  EXPECT_EQ(counter.GetRemainingTimeStr(), "15:00");
  // Later answers in the same process change nothing.
  EXPECT_FALSE(counter.ReceiveServerTime("2026-12-23 12:00:00", user));
  EXPECT_EQ(user.Entity().heartNum, 2);
  Advance(61);
  EXPECT_EQ(counter.remoteTime.GetNowStr(), "2026-12-23 08:01:01");
}

TEST(HeartRecovery, BackgroundTimeIsCreditedOnReturnWithTheRestCarriedOver) {
  Given(2, "2026-12-23 08:00:00");
  UserModel user;
  RecoverCounter counter;
  counter.ReceiveServerTime("2026-12-23 08:00:00", user);
  Advance(800);  // 100 s remaining
  EXPECT_EQ(counter.GetRemainingTime(), 100);
  EXPECT_FALSE(counter.CheckLocalRecovery(user));
  Advance(1200);  // in the background: no frames
  // This call only counts the hearts due; CheckLocalRecovery adds them. The hearts go from 2 to 4,
  // not to 6.
  EXPECT_EQ(counter.CheckRecoveredHeartNum(), 2);
  EXPECT_TRUE(counter.CheckLocalRecovery(user));
  EXPECT_EQ(user.Entity().heartNum, 4);
  // 800 + 1200 = 2000 s make two hearts and 200 s over, so 700 s remain, shown as 11:40.
  EXPECT_EQ(counter.GetRemainingTimeStr(), "11:40");
  // The stored anchor is the moment of the credit, 2000 s after 08:00:00. The 200 s over are kept
  // in the running countdown.
  EXPECT_EQ(StoredAnchor(), "2026-12-23 08:33:20");
}

TEST(HeartRecovery, FramesTurnAFinishedCountdownIntoAHeart) {
  Given(3, "2026-12-23 08:00:00");
  UserModel user;
  RecoverCounter counter;
  counter.ReceiveServerTime("2026-12-23 08:00:00", user);
  Advance(899);
  // True means the countdown is still running; at five hearts it stops and CountFrame returns
  // false.
  EXPECT_TRUE(counter.CountFrame(user));
  EXPECT_EQ(user.Entity().heartNum, 3);
  EXPECT_EQ(counter.GetRemainingTimeStr(), "00:01");
  Advance(1);
  counter.CountFrame(user);
  EXPECT_EQ(user.Entity().heartNum, 4);
  EXPECT_EQ(counter.GetRemainingTimeStr(), "15:00");
  Advance(900);
  counter.CountFrame(user);
  EXPECT_EQ(user.Entity().heartNum, 5);
  EXPECT_FALSE(counter.IsCounting());
  EXPECT_FALSE(counter.CountFrame(user));
  // 899 + 1 + 900 = 1800 s, so the last heart is credited at 08:30:00.
  EXPECT_EQ(StoredAnchor(), "2026-12-23 08:30:00");
}

TEST(HeartRecovery, SpendingHearts) {
  struct Case {
    int hearts;
    int expectHearts;
    const char* countText;
  };
  for (const Case c : {Case{5, 4, "15:00"}, Case{7, 6, "+1"}}) {
    vexilora::ResetProgressionState();
    Given(c.hearts, "2026-12-23 08:00:00");
    UserModel user;
    RecoverCounter counter;
    counter.ReceiveServerTime("2026-12-23 09:00:00", user);
    int charged = 0;
    Advance(30);
    // The callback must run exactly once for each play that is charged.
    counter.SpendHeartForPlay(user, [&] { ++charged; });
    EXPECT_EQ(charged, 1);
    EXPECT_EQ(user.Entity().heartNum, c.expectHearts);
    EXPECT_EQ(CountText(counter, user.Entity().heartNum), c.countText);
    EXPECT_EQ(counter.GetRemainingTimeStr(), "15:00");  // always a full countdown
    EXPECT_EQ(StoredAnchor(), "2026-12-23 09:00:30");
    // With more than 5 the countdown runs out without a heart.
    Advance(900);
    counter.CountFrame(user);
    // From 5 hearts, 4 recover to 5. From 7, the 6 left are already above the limit, so the
    // finished countdown adds nothing.
    EXPECT_EQ(user.Entity().heartNum, c.hearts == 5 ? 5 : 6);
  }
}

TEST(HeartRecovery, ContinuingStartsACountdownOnlyWhenShort) {
  Given(5, "2026-12-23 08:00:00");
  UserModel user;
  RecoverCounter counter;
  counter.ReceiveServerTime("2026-12-23 08:00:00", user);
  user.IncrementHearts(1);
  // Unlike spending for a play, which starts a countdown even with 6 hearts left, a continue
  // starts one only below five.
  counter.SpendHeartForContinue(user);  // 6 → 5
  EXPECT_FALSE(counter.IsCounting());
  counter.SpendHeartForContinue(user);  // 5 → 4
  EXPECT_TRUE(counter.IsCounting());
  // Five countdowns of 15:00 make 75:00.
  EXPECT_EQ(counter.GetMaxRemainingTimeTitle(), "75:00");
}

TEST(HeartRecovery, BeforeTheServerTimeNothingMoves) {
  Given(3, "2026-12-23 08:00:00");
  UserModel user;
  RecoverCounter counter;
  // The heart is still charged before a server time is known, but neither anchor nor countdown
  // changes, because there is no time to set them from.
  counter.SpendHeartForPlay(user);
  EXPECT_EQ(user.Entity().heartNum, 2);
  EXPECT_EQ(StoredAnchor(), "2026-12-23 08:00:00");
  EXPECT_FALSE(counter.IsCounting());
  EXPECT_EQ(CountText(counter, 2), "初期化中");
  Advance(5000);
  EXPECT_FALSE(counter.CheckLocalRecovery(user));
  EXPECT_EQ(counter.CheckRemoteRecoveredHeartNum(), 0);
  EXPECT_EQ(user.Entity().heartNum, 2);
}

}  // namespace
