// The pre-play screen: item choice and its prices, the no-ad item bought
// with the server's time, the heart spent on start and the recovery
// countdown, no hearts and the video, pictures that do not arrive, the
// server time refused, the challenge panel, and the way out.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Clock.h"
#include "engine/net/Reachability.h"
#include "game/foundation/AppManager.h"
#include "game/foundation/DemoManager.h"
#include "game/play/ItemTypes.h"
#include "game/progression/ChallengeModel.h"
#include "game/progression/HeartCountView.h"
#include "game/progression/RecoverCounter.h"
#include "game/progression/StartViewController.h"
#include "game/progression/WeekChallengeModel.h"
#include "game/quiz/QuizImages.h"
#include "game/ui/HouseRewardVideo.h"
#include "game/ui/Popup.h"
#include "tests/screens/start/PlayScreensTest.h"

namespace {

using vexilora::ItemTypes;
using vexilora::Popup;
using vexilora::RecoverCounter;
using vexilora::StartViewController;

// The enum counts from 0 and the layout's nodes from 1, so the value 0 is found at
// "ItemPanel/Item1". Reordering the enum moves the tests to other nodes.
std::string ItemPath(ItemTypes type) { return "ItemPanel/Item" + std::to_string(static_cast<int>(type) + 1); }

// Fixture for the tests below. SetUp gives a loaded catalogue and five hearts. A test then changes
// the player's record and the queued answers, calls Open() to load the screen, and works it
// through taps. Items remembered from an earlier visit must be set before Open(), because the
// screen takes them over while it loads.
class StartScreenTest : public vextest::PlayScreensTest {
 protected:
  void SetUp() override {
    PlayScreensTest::SetUp();
    LoadCatalogue();
    // Five is the full count, from which no recovery is shown; tests about recovery lower it
    // before Open().
    User().heartNum = 5;
  }
  // Opens the pre-play screen for `level` and lets the server time arrive.
  void Open(int level = 0) {
    // The level and the weekly flag go in before the scene loads, since the challenge panel is
    // chosen from them. Level 6 stands for the weekly challenge here.
    Play().SetPlayLevel(level);
    Play().SetWeekChallenge(level == 6);
    // Tests that open the screen several times in a loop keep the one server; a second call only
    // reloads the scene.
    if (!serverStarted) StartServer();
    serverStarted = true;
    Load("Start");
    Settle();
  }
  // Looks the controller up on the current canvas each time, so it must be called while the start
  // screen is loaded; the result is dereferenced directly.
  StartViewController& Screen() { return *engine::SceneManager::Canvas().Get<StartViewController>(); }
  // A failed ASSERT inside a helper ends the helper, not the test that called it, so the lines
  // after a missed tap still run.
  void TapItem(ItemTypes type) { ASSERT_TRUE(Tap(ItemPath(type))); }
  bool On(ItemTypes type) { return ToggleAt(ItemPath(type))->isOn(); }
  // One text node serves two meanings: the price in coins when there is no stock, the tickets left
  // when there is. CountIcon() tells which one is shown.
  std::string Count(ItemTypes type) { return TextOf(ItemPath(type) + "/Count/NumText"); }
  std::string CountIcon(ItemTypes type) { return SpriteOf(ItemPath(type) + "/Count/IconImage"); }
  // Taps start and runs until the quiz opens or the screen settles.
  // Taps start and runs until the quiz opens or a message says why not.
  void Start() {
    ASSERT_TRUE(Tap("StartButton"));
    // The result of the wait is dropped, so callers check Scene() themselves. YesPopup is the one
    // popup that ends the wait early; tests that expect the no-heart or no-gem popup tap the
    // button directly rather than run the full five seconds.
    RunUntil([&] { return Scene() == "Quiz" || Find("YesPopup") != nullptr; }, 5.0);
    Settle();
  }
  bool serverStarted = false;
};

TEST_F(StartScreenTest, ItemCountsShowThePriceWithoutStockAndTheStockLeftWithIt) {
  // All seven coin items together cost 6000, so 10000 coins keep the not-enough-coins refusal out
  // of this test.
  User().coinNum = 10000;
  User().plusLifeNum = 2;
  Open();
  EXPECT_EQ(TextOf("NoticeText"), StartViewController::DEFAULT_NOTICE);
  // Listed in enum order, since the loop turns the index straight into an ItemTypes value.
  const int prices[] = {500, 500, 500, 500, 1000, 1500, 1500};
  for (int i = 0; i < 7; ++i) {
    // PlusLife has two tickets in stock and shows those in place of its price; it is checked after
    // the loop.
    if (i == static_cast<int>(ItemTypes::PlusLife)) continue;
    const auto type = static_cast<ItemTypes>(i);
    EXPECT_EQ(CountIcon(type), "use_coin") << i;
    EXPECT_EQ(Count(type), std::to_string(prices[i])) << i;
  }
  EXPECT_EQ(CountIcon(ItemTypes::PlusLife), "use_ticket");
  EXPECT_EQ(Count(ItemTypes::PlusLife), "2");

  TapItem(ItemTypes::PlusLife);
  EXPECT_TRUE(Play().IsItemSelected(ItemTypes::PlusLife));
  // Choosing the item sets one ticket aside in the display, 2 to 1, and switching it off below
  // brings the 2 back. The ticket itself is spent on start.
  EXPECT_EQ(Count(ItemTypes::PlusLife), "1");
  EXPECT_EQ(TextOf("NoticeText"), "ライフをプラス２");
  EXPECT_TRUE(Played("sounds/on"));
  TapItem(ItemTypes::PlusLife);
  EXPECT_FALSE(Play().IsItemSelected(ItemTypes::PlusLife));
  EXPECT_EQ(Count(ItemTypes::PlusLife), "2");
  EXPECT_EQ(TextOf("NoticeText"), StartViewController::DEFAULT_NOTICE);
  EXPECT_TRUE(Played("sounds/off"));
}

TEST_F(StartScreenTest, AnItemTheCoinsCannotPayForIsRefusedWithTheNotEnoughCoinsPopup) {
  User().coinNum = 700;
  Open();
  TapItem(ItemTypes::PlusTime);  // 500 of 700
  EXPECT_TRUE(On(ItemTypes::PlusTime));
  EXPECT_FALSE(Shown("NoCoinPopup"));

  // The check adds up all chosen items: 500 is already taken by PlusTime, so 1500 would be needed
  // and 700 are there. PlusPass alone would not fit either, but the earlier choice must survive
  // the refusal.
  TapItem(ItemTypes::PlusPass);  // another 1000: too much
  EXPECT_FALSE(On(ItemTypes::PlusPass));
  EXPECT_FALSE(Play().IsItemSelected(ItemTypes::PlusPass));
  EXPECT_TRUE(Play().IsItemSelected(ItemTypes::PlusTime));
  ASSERT_TRUE(Shown("NoCoinPopup"));
  // The notice still describes PlusTime, the item that stayed chosen, and not the refused one.
  EXPECT_EQ(TextOf("NoticeText"), "制限時間5秒プラス");

  // Its yes opens the coin exchange; an exchange redraws the header.
  User().gemNum = 10;
  Advance(0.5);
  ASSERT_TRUE(Tap("NoCoinPopup/Panel/YesButton"));
  Advance(0.5);
  ASSERT_TRUE(Shown("ExchangeCoinScreen"));
  ASSERT_TRUE(Tap("ExchangeCoinScreen/Panel/Row1/ExchangeButton"));
  // 700 plus the 6000 of the first row. That the 700 are still whole shows that choosing PlusTime
  // took no coins yet. The new total covers the 1500 for both items.
  EXPECT_EQ(User().coinNum, 6700);
  EXPECT_EQ(TextOf("Header/Coin/CoinText"), "6700");
  ASSERT_TRUE(Tap("ExchangeCoinScreen/Panel/CloseButton"));
  Advance(0.5);

  // Now it can be paid.
  TapItem(ItemTypes::PlusPass);
  EXPECT_TRUE(On(ItemTypes::PlusPass));
}

// The remembered items cost 1500 + 500 = 2000 against 1200 coins. The whole coin choice is
// dropped, including PlusPoint, which 1200 coins could have paid for on its own.
TEST_F(StartScreenTest, ARememberedChoiceTheCoinsNoLongerPayForIsClearedWhenTheScreenLoads) {
  User().coinNum = 1200;
  Play().SetItemSelected(ItemTypes::PlusLife, true);   // 1500
  Play().SetItemSelected(ItemTypes::PlusPoint, true);  // 500
  Play().SetItemSelected(ItemTypes::NoAD, true);
  Open();
  EXPECT_TRUE(Shown("NoCoinPopup"));
  // Indexes 0 to 6 are the items paid in coins. NoAD is paid in gems and lies outside this range,
  // so it keeps its state.
  for (int i = 0; i < 7; ++i) {
    EXPECT_FALSE(Play().IsItemSelected(i)) << i;
    EXPECT_FALSE(ToggleAt("ItemPanel/Item" + std::to_string(i + 1))->isOn()) << i;
  }
  EXPECT_TRUE(Play().IsItemSelected(ItemTypes::NoAD));  // not a coin item

  // A choice that can be paid stays chosen.
  Load("Level");
  // Exactly the 2000 the two items cost, which must count as enough on load.
  User().coinNum = 2000;
  Play().SetItemSelected(ItemTypes::PlusLife, true);
  Play().SetItemSelected(ItemTypes::PlusPoint, true);
  Load("Start");
  Settle();
  EXPECT_FALSE(Shown("NoCoinPopup"));
  EXPECT_TRUE(On(ItemTypes::PlusLife));
  EXPECT_TRUE(On(ItemTypes::PlusPoint));
}

// PlusLife is paid with a ticket, 2 to 1, and its 1500 coins are not charged. The other two cost
// 1000 + 500, which leaves 500 of the 2000 coins.
TEST_F(StartScreenTest, StartingPaysTicketsFirstAndCoinsForTheRest) {
  User().coinNum = 2000;
  User().plusLifeNum = 2;
  Open(1);
  TapItem(ItemTypes::PlusLife);   // from stock
  TapItem(ItemTypes::PlusPass);   // 1000 coins
  TapItem(ItemTypes::PlusPoint);  // 500 coins
  Start();
  ASSERT_EQ(Scene(), "Quiz");
  EXPECT_EQ(User().plusLifeNum, 1);
  EXPECT_EQ(User().coinNum, 500);
  EXPECT_EQ(User().heartNum, 4);
  EXPECT_EQ(vexilora::AppManager::GetPrevSceneName(), "Start");
  // Both the questions and their pictures must be in memory before the quiz scene opens, one
  // picture for each of the ten questions.
  EXPECT_EQ(vexilora::QuizModel::QuizList().size(), 10u);
  EXPECT_EQ(vexilora::QuizImages::textures.size(), 10u);
  // The play's lives and passes follow the items.
  EXPECT_EQ(Play().Entity().lifeNum, 5);
  // Three passes are the base and PlusPass adds two.
  EXPECT_EQ(Play().Entity().passNum, 3 + 2);
  // The choice stays for the next play.
  EXPECT_TRUE(Play().IsItemSelected(ItemTypes::PlusLife));
}

// Guards the boundary of the price check: a total equal to the coins held is accepted both on the
// switch and on start, and leaves 0.
TEST_F(StartScreenTest, ExactlyTheCoinsOfTheChosenItemsPayForThem) {
  User().coinNum = 1500;
  Open(1);
  TapItem(ItemTypes::PlusPass);   // 1000
  TapItem(ItemTypes::PlusPoint);  // 500: the last coin
  EXPECT_TRUE(On(ItemTypes::PlusPass));
  EXPECT_TRUE(On(ItemTypes::PlusPoint));
  EXPECT_FALSE(Shown("NoCoinPopup"));
  Start();
  ASSERT_EQ(Scene(), "Quiz");
  EXPECT_EQ(User().coinNum, 0);
  // The coins are gone, yet the choice is still remembered; the check that clears it belongs to
  // the next load of the screen.
  EXPECT_TRUE(Play().IsItemSelected(ItemTypes::PlusPass));
  EXPECT_TRUE(Play().IsItemSelected(ItemTypes::PlusPoint));
  EXPECT_EQ(Play().Entity().passNum, 3 + 2);
}

TEST_F(StartScreenTest, TheNoAdItemIsBoughtWhenTheServerTimeArrives) {
  User().gemNum = 25;
  // The answers are used in order: the first when the screen opens, the second when start asks for
  // the time again. They differ by seven seconds so that the test can tell which one dates the
  // item.
  AnswerTimes({Time("2026-12-23 10:00:00"), Time("2026-12-23 10:00:07")});
  Open();
  ASSERT_TRUE(Interactable(ItemPath(ItemTypes::NoAD)));
  TapItem(ItemTypes::NoAD);
  EXPECT_TRUE(Play().IsItemSelected(ItemTypes::NoAD));
  EXPECT_EQ(TextOf("NoticeText"), "24時間広告が非表示になります");
  EXPECT_EQ(User().gemNum, 25);  // gems are taken only on start

  Start();
  ASSERT_EQ(Scene(), "Quiz");
  EXPECT_EQ(TimeRequests(), 2u);
  // The item costs 20 gems: 25 become 5.
  EXPECT_EQ(User().gemNum, 5);
  EXPECT_EQ(User().heartNum, 4);
  // The date comes from the second answer, the moment of purchase, and not from when the screen
  // was opened.
  EXPECT_EQ(User().noAdDate, "2026-12-23 10:00:07");
  // Unlike the coin items, whose choice stays for the next play, NoAD is switched off once bought,
  // so a later start does not buy it again.
  EXPECT_FALSE(Play().IsItemSelected(ItemTypes::NoAD));

  // Back on the screen while it lasts, the switch is off and cannot be used.
  Load("Start");
  Settle();
  EXPECT_FALSE(On(ItemTypes::NoAD));
  EXPECT_FALSE(Interactable(ItemPath(ItemTypes::NoAD)));
  Start();
  // Still 5: the second start charged no gems while the item was running.
  EXPECT_EQ(User().gemNum, 5);
}

TEST_F(StartScreenTest, TheNoAdItemIsNotBoughtWithoutAReadableServerTime) {
  struct Case {
    const char* what;
    std::pair<int, std::string> second;
  };
  // In each case the first answer is good, so the screen opens normally, and the second one fails
  // the purchase. The first three fail as answers; the last three are accepted with ret 1 but hold
  // no time to store.
  const Case cases[] = {
      {"server error", {500, "oops"}},
      {"refused", {200, R"({"ret":0,"datetime_now":""})"}},
      {"broken answer", {200, "{"}},
      // Accepted, but with no time the item could be dated with.
      {"empty time", {200, R"({"ret":1,"datetime_now":""})"}},
      {"no time", {200, R"({"ret":1})"}},
      {"unreadable time", {200, R"({"ret":1,"datetime_now":"soon"})"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Gems, hearts and date are set anew for each case, so that a charge in one case cannot hide
    // in the next.
    User().gemNum = 25;
    User().heartNum = 3;
    User().noAdDate.clear();
    AnswerTimes({Time("2026-12-23 10:00:00"), c.second});
    Play().SetItemSelected(ItemTypes::NoAD, true);
    Open();
    ASSERT_TRUE(On(ItemTypes::NoAD));
    Start();
    EXPECT_EQ(Scene(), "Start");
    EXPECT_EQ(Message(), Popup::DataFetchError);
    // The time is needed before anything is paid, so a failed answer must leave the gems, the
    // heart and the date as they were.
    EXPECT_EQ(User().gemNum, 25);
    EXPECT_EQ(User().heartNum, 3);
    EXPECT_TRUE(User().noAdDate.empty());
    EXPECT_FALSE(Screen().IsStarting());  // a second try is possible
  }
}

TEST_F(StartScreenTest, NoAdWithTooFewGemsIsRefusedOnTheSwitchAndOnStart) {
  // One gem short of the price of 20.
  User().gemNum = 19;
  Open();
  TapItem(ItemTypes::NoAD);
  EXPECT_FALSE(On(ItemTypes::NoAD));
  EXPECT_FALSE(Play().IsItemSelected(ItemTypes::NoAD));
  EXPECT_TRUE(Shown("NoGemPopup"));

  // A choice remembered from when there were gems is dropped at start.
  Load("Level");
  Play().SetItemSelected(ItemTypes::NoAD, true);
  Load("Start");
  Settle();
  // The load does not check gems for a remembered NoAD, as it does coins for the coin items; the
  // switch stays on until start refuses it.
  ASSERT_TRUE(On(ItemTypes::NoAD));
  ASSERT_TRUE(Tap("StartButton"));
  Settle();
  EXPECT_EQ(Scene(), "Start");
  EXPECT_TRUE(Shown("NoGemPopup"));
  EXPECT_FALSE(On(ItemTypes::NoAD));
  EXPECT_FALSE(Play().IsItemSelected(ItemTypes::NoAD));
  EXPECT_EQ(User().heartNum, 5);
}

// Spending a heart starts a full 15 minutes in all three cases. With 7 hearts, 6 remain, and the
// view writes the surplus over five, "+1", although the counter is running.
TEST_F(StartScreenTest, StartingSpendsAHeartAndRestartsAFullCountdown) {
  struct Case {
    int hearts;
    std::string countText;
  };
  for (const Case& c : {Case{5, "15:00"}, Case{7, "+1"}, Case{1, "15:00"}}) {
    SCOPED_TRACE(c.hearts);
    User().heartNum = c.hearts;
    Open();
    // The server time must have arrived, since without it a start sets no anchor and there would
    // be no countdown to measure.
    ASSERT_TRUE(RecoverCounter().IsInitialized());
    const auto tapped = engine::Clock::Instance().LocalNow();
    Start();
    ASSERT_EQ(Scene(), "Quiz");
    EXPECT_EQ(User().heartNum, c.hearts - 1);
    // A separate RecoverCounter sees the same state as the screen's own.
    RecoverCounter counter;
    EXPECT_TRUE(counter.IsCounting());
    // Full when the heart was spent, somewhere between the tap and now: the
    // frames that wait for the loopback answers run on virtual time too.
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(engine::Clock::Instance().LocalNow() - tapped);
    const std::string left = counter.GetRemainingTimeStr();
    // The text must be "MM:SS" before it is cut at fixed places below: "14:58" gives 14 * 60 + 58
    // = 898 seconds.
    ASSERT_EQ(left.size(), 5u) << left;
    const int seconds = std::stoi(left.substr(0, 2)) * 60 + std::stoi(left.substr(3, 2));
    EXPECT_LE(seconds, 15 * 60);
    // The extra second makes up for the cast above, which drops fractions. If 2 whole seconds
    // passed, 897 or more must be left.
    EXPECT_GE(seconds, 15 * 60 - waited.count() - 1) << left;
    EXPECT_EQ(vexilora::HeartCountView::CountText(User().heartNum, left), c.countText == "+1" ? c.countText : left);
  }
}

TEST_F(StartScreenTest, TheFirstServerTimeCreditsTheHeartsDueSinceTheStoredAnchor) {
  struct Case {
    const char* anchor;
    int hearts;
    int heartsAfter;
    const char* countText;
    bool counting;
  };
  // The server's time is 10:00:00 and a heart takes 15 minutes. From 07:50 that is 130 minutes,
  // eight hearts, cut off at five. From 09:40 one heart is credited and the 5 minutes left over
  // are dropped. From 09:50 none is due, and 15 - 10 leaves 05:00.
  const Case cases[] = {
      {"2026-12-23 07:50:00", 1, 5, "+0", false},  // 2 h 10 min: eight due, topped up to 5
      {"2026-12-23 09:40:00", 3, 4, "15:00", true},  // 20 min: one due, a full countdown
      {"2026-12-23 09:50:00", 3, 3, "05:00", true},  // 10 min: the counted time carries over
      {"", 2, 2, "15:00", true},                     // fresh: the server time becomes the anchor
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.anchor);
    // Forgets the time known from the previous case; the crediting under test belongs to the first
    // server time. The anchor has to be stored again before Open().
    RecoverCounter::Reset();
    RecoverCounter counter;
    counter.Load();
    counter.UpdateDate(c.anchor);
    User().heartNum = c.hearts;
    Open();
    EXPECT_EQ(User().heartNum, c.heartsAfter);
    EXPECT_EQ(TextOf("HeartCountView/CountText"), c.countText);
    EXPECT_EQ(counter.IsCounting(), c.counting);
    // "次の回復まで" only over a countdown, never over "+0".
    EXPECT_EQ(IsActive("HeartCountView/Caption"), c.counting);
  }
}

TEST_F(StartScreenTest, WithFullHeartsTheCountSitsAloneWhereCaptionAndCountdownSat) {
  User().heartNum = 3;
  Open();
  auto* caption = Find("HeartCountView/Caption");
  auto* count = Find("HeartCountView/CountText");
  ASSERT_TRUE(caption && count);
  // The pair's outer edges: the caption's top and the countdown's bottom. They are taken before
  // the view is redrawn, because the count node itself moves.
  const float pairTop = caption->position().y + caption->size().y / 2;
  const float countdownY = count->position().y;
  const float pairBottom = countdownY - count->size().y / 2;
  EXPECT_TRUE(IsActive("HeartCountView/Caption"));

  User().heartNum = 5;
  // The heart count was changed directly in the record, so the view is told to redraw.
  Screen().UpdateHeartView();
  EXPECT_EQ(TextOf("HeartCountView/CountText"), "+0");
  EXPECT_FALSE(IsActive("HeartCountView/Caption"));
  // Centred in the space of the pair. With a top of 30 and a bottom of -20 the count would sit at
  // 5.
  EXPECT_FLOAT_EQ(count->position().y, (pairTop + pairBottom) / 2);

  // Below five again: the caption and the countdown are back in their places.
  User().heartNum = 4;
  Screen().UpdateHeartView();
  EXPECT_TRUE(IsActive("HeartCountView/Caption"));
  EXPECT_FLOAT_EQ(count->position().y, countdownY);
}

TEST_F(StartScreenTest, TheCountdownTicksAndTurnsIntoAHeart) {
  // Anchor ten minutes before the server's time: 300 s to the next heart.
  RecoverCounter counter;
  counter.Load();
  counter.UpdateDate("2026-12-23 09:50:00");
  User().heartNum = 3;
  Open();
  EXPECT_EQ(TextOf("HeartCountView/CountText"), "05:00");
  EXPECT_TRUE(IsActive("HeartCountView/Hearts/Heart3"));
  EXPECT_FALSE(IsActive("HeartCountView/Hearts/Heart4"));

  // The clock jumps on its own, then a few frames let the screen notice it. 300 - 299 leaves one
  // second.
  engine::Clock::Instance().Advance(299.0);
  Advance(0.05);
  EXPECT_EQ(TextOf("HeartCountView/CountText"), "00:01");
  EXPECT_EQ(User().heartNum, 3);
  engine::Clock::Instance().Advance(1.0);
  Advance(0.05);
  EXPECT_EQ(User().heartNum, 4);
  EXPECT_TRUE(IsActive("HeartCountView/Hearts/Heart4"));
  EXPECT_EQ(TextOf("HeartCountView/CountText"), "15:00");

  // Away for 1200 s with 100 s left: two hearts, 200 s counted to the next.
  engine::Clock::Instance().Advance(800.0);
  Advance(0.05);
  // Two hearts leave room for the two that fall due, so the limit of five does not hide the
  // result.
  User().heartNum = 2;
  ASSERT_TRUE(Command("pause").ok);
  // Of the 1200 s the first 100 finish the running heart and the next 900 a second one. The 200
  // left count towards the third: 900 - 200 = 700 s, or 11:40. Here the remainder carries over.
  engine::Clock::Instance().Advance(1200.0);
  ASSERT_TRUE(Command("resume").ok);
  Advance(0.05);
  EXPECT_EQ(User().heartNum, 4);
  EXPECT_EQ(TextOf("HeartCountView/CountText"), "11:40");
}

TEST_F(StartScreenTest, BeforeTheServerTimeIsKnownTheCountdownWaitsAndAStartMovesNoAnchor) {
  AnswerTimes({{500, ""}});
  Open();
  EXPECT_EQ(Message(), StartViewController::SERVER_TIME_FAILED);
  EXPECT_EQ(TextOf("ChallengePanel/ChallengeView/ChallengeText"), "ネットエラー");
  // Five hearts need no countdown, so the missing time does not show until the count drops below
  // five.
  EXPECT_EQ(TextOf("HeartCountView/CountText"), "+0");
  User().heartNum = 3;
  Screen().UpdateHeartView();
  EXPECT_EQ(TextOf("HeartCountView/CountText"), "初期化中");
  // This popup has to be closed first; otherwise Start() would find it and stop waiting at once.
  ASSERT_TRUE(Tap("YesPopup/Panel/Button"));
  Advance(0.5);
  Start();
  ASSERT_EQ(Scene(), "Quiz");  // play is still possible
  EXPECT_EQ(User().heartNum, 2);
  RecoverCounter counter;
  EXPECT_FALSE(counter.IsCounting());
  // The heart is spent, but with no server time there is nothing to date the recovery with, so the
  // anchor stays empty.
  EXPECT_EQ(counter.Entity().updatedDate, "");
}

TEST_F(StartScreenTest, ARefusedServerTimeShowsTheSecondMessage) {
  // The request itself succeeds and the body refuses with a ret other than 1, which gives a
  // different message from the failed request above.
  AnswerTimes({{200, R"({"ret":2,"datetime_now":""})"}});
  Open();
  EXPECT_EQ(Message(), StartViewController::SERVER_TIME_REFUSED);
  EXPECT_EQ(TextOf("ChallengePanel/ChallengeView/ChallengeText"), "ネットエラー");
}

TEST_F(StartScreenTest, NoHeartsOpenThePopupWhoseVideoGivesAHeart) {
  User().heartNum = 0;
  Open();
  Advance(1.0);  // a video is ready
  ASSERT_TRUE(Tap("StartButton"));
  Advance(0.5);
  ASSERT_TRUE(Shown("NoHeartPopup"));
  EXPECT_EQ(Scene(), "Start");

  // The popup's no button leads to the video, its yes button to the heart exchange.
  ASSERT_TRUE(Tap("NoHeartPopup/Panel/NoButton"));
  ASSERT_TRUE(RunUntil([&] { return Shown("RewardVideo"); }, 1.0));
  Advance(6.0);  // watched to the end
  EXPECT_EQ(User().heartNum, 1);
  EXPECT_TRUE(IsActive("HeartCountView/Hearts/Heart1"));

  Start();
  EXPECT_EQ(Scene(), "Quiz");
  EXPECT_EQ(User().heartNum, 0);
}

TEST_F(StartScreenTest, NoHeartsYesOpensTheHeartExchangeAndNoVideoGivesTheMessage) {
  // Without ads the video button must end in a message and add no heart.
  vexilora::HouseRewardVideo::SetAdsEnabled(false);
  User().heartNum = 0;
  User().gemNum = 5;
  Open();
  ASSERT_TRUE(Tap("StartButton"));
  Advance(0.5);
  ASSERT_TRUE(Tap("NoHeartPopup/Panel/YesButton"));
  Advance(0.5);
  ASSERT_TRUE(Shown("ExchangeHeartScreen"));
  ASSERT_TRUE(Tap("ExchangeHeartScreen/Panel/Row1/ExchangeButton"));
  // The first row trades 5 gems for 5 hearts, here from 0.
  EXPECT_EQ(User().heartNum, 5);
  EXPECT_TRUE(IsActive("HeartCountView/Hearts/Heart5"));
  EXPECT_EQ(TextOf("Header/Gem/GemText"), "0");

  ASSERT_TRUE(Tap("ExchangeHeartScreen/Panel/CMButton"));
  Advance(0.5);
  EXPECT_EQ(Message(), Popup::RewardMovieNoAd);
  EXPECT_EQ(User().heartNum, 5);
}

TEST_F(StartScreenTest, TheHeartCountsPlusOpensTheHeartExchange) {
  User().gemNum = 5;
  Open();
  ASSERT_TRUE(Tap("HeartCountView/Button"));
  Advance(0.5);
  ASSERT_TRUE(Shown("ExchangeHeartScreen"));
  EXPECT_TRUE(Played("sounds/popup_open"));
  ASSERT_TRUE(Tap("ExchangeHeartScreen/Panel/Row1/ExchangeButton"));
  // Bought hearts may pass five, unlike recovered ones: 5 + 5 = 10, shown as the surplus "+5".
  EXPECT_EQ(User().heartNum, 10);
  EXPECT_EQ(TextOf("HeartCountView/CountText"), "+5");
  EXPECT_EQ(TextOf("Header/Gem/GemText"), "0");
}

TEST_F(StartScreenTest, PicturesThatDoNotArriveShowTheDataFetchErrorAndSpendNothing) {
  PicturesFail();
  User().coinNum = 600;
  User().plusLifeNum = 1;
  Open();
  TapItem(ItemTypes::PlusLife);
  TapItem(ItemTypes::PlusPoint);
  // The pictures' answers are held until the loading popup has been seen.
  server.CloseGate("pictures");
  // Tapped directly, since Start() would run on past the loading popup that is checked next.
  ASSERT_TRUE(Tap("StartButton"));
  EXPECT_TRUE(IsActive("LoadingPopup"));
  EXPECT_EQ(TextOf("LoadingPopup/Card/ContentText"), "ロード中");
  server.OpenGate("pictures");
  Settle();
  Advance(0.5);
  EXPECT_EQ(Scene(), "Start");
  EXPECT_FALSE(IsActive("LoadingPopup"));
  EXPECT_EQ(Message(), Popup::DataFetchError);
  // The pictures are fetched before anything is paid: heart, coins and ticket are untouched
  // although two items were chosen.
  EXPECT_EQ(User().heartNum, 5);
  EXPECT_EQ(User().coinNum, 600);
  EXPECT_EQ(User().plusLifeNum, 1);
  EXPECT_FALSE(RecoverCounter().IsCounting());
  EXPECT_FALSE(Screen().IsStarting());
}

TEST_F(StartScreenTest, WithoutACatalogueStartShowsTheDataFetchError) {
  // Undoes the catalogue that SetUp loaded.
  vexilora::QuizModel::Reset();
  Open();
  ASSERT_TRUE(Tap("StartButton"));
  Settle();
  EXPECT_EQ(Scene(), "Start");
  EXPECT_EQ(Message(), Popup::DataFetchError);
  EXPECT_EQ(User().heartNum, 5);
}

TEST_F(StartScreenTest, TheChallengePanelShowsTheLadderOfThePlaysKind) {
  Open(0);
  EXPECT_EQ(SpriteOf("ChallengePanel"), StartViewController::DAILY_PANEL_SPRITE);
  EXPECT_TRUE(IsActive("ChallengePanel/ChallengeView/Base"));
  EXPECT_FALSE(IsActive("ChallengePanel/ChallengeView/WeekBase"));
  vexilora::ChallengeModel daily;
  // A model made here shares the screen's state, so it can be compared with the panel and, below,
  // move the ladder on for the next visit.
  EXPECT_EQ(daily.Entity().updatedDate, "2026-12-23 10:00:00");  // drawn on the first server time
  EXPECT_NE(daily.CurrentStepTitle(), "");
  EXPECT_EQ(TextOf("ChallengePanel/ChallengeView/ChallengeText"), daily.CurrentStepTitle());
  EXPECT_FALSE(IsActive("ChallengePanel/ChallengeView/Base/Stars/Star1"));

  // Two steps won light the first two stars; the panel shows them after the screen is loaded
  // again.
  daily.ChallengeNext();
  daily.ChallengeNext();
  Load("Level");
  Play().SetPlayLevel(0);
  Load("Start");
  Settle();
  EXPECT_TRUE(IsActive("ChallengePanel/ChallengeView/Base/Stars/Star2"));
  EXPECT_FALSE(IsActive("ChallengePanel/ChallengeView/Base/Stars/Star3"));

  Load("Level");
  Play().SetPlayLevel(6);
  Play().SetWeekChallenge(true);
  Load("Start");
  Settle();
  EXPECT_EQ(SpriteOf("ChallengePanel"), StartViewController::WEEKLY_PANEL_SPRITE);
  EXPECT_TRUE(IsActive("ChallengePanel/ChallengeView/WeekBase"));
  EXPECT_FALSE(IsActive("ChallengePanel/ChallengeView/Base"));
  vexilora::WeekChallengeModel weekly;
  EXPECT_EQ(TextOf("ChallengePanel/ChallengeView/ChallengeText"), weekly.CurrentStepTitle());
  EXPECT_NE(weekly.CurrentStepTitle(), "");
}

TEST_F(StartScreenTest, TheReviewGateIsAskedAndBackLeadsToLevelSelect) {
  AnswerRef(R"({"ret":1,"data":"1"})");
  Open();
  EXPECT_EQ(server.RequestsFor("/ref.py").size(), 1u);
  EXPECT_TRUE(vexilora::DemoManager::IsAppReviewShowAppReviewPopup());
  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "Level");
  EXPECT_TRUE(Played("sounds/off"));
}

TEST_F(StartScreenTest, OfflineTheNetworkNoticeIsShown) {
  engine::Reachability::SetForcedOffline(true);
  Open();
  // The flag is global to the process, so it is switched back as soon as the screen has loaded.
  engine::Reachability::SetForcedOffline(false);
  EXPECT_TRUE(IsActive("NetworkPopup"));
  ASSERT_TRUE(Tap("NetworkPopup/Panel/Button"));
  Advance(0.5);
  EXPECT_FALSE(IsActive("NetworkPopup"));
}

TEST_F(StartScreenTest, Screenshots) {
  UseRenderer();
  User().coinNum = 3200;
  User().gemNum = 25;
  User().heartNum = 3;
  User().plusLifeNum = 2;
  RecoverCounter counter;
  counter.Load();
  // Ten minutes before the server's time, so the picture shows a running countdown under three
  // hearts.
  counter.UpdateDate("2026-12-23 09:50:00");
  Open();
  TapItem(ItemTypes::PlusLife);
  TapItem(ItemTypes::PlusTime);
  Advance(0.5);
  Screenshot("start", "daily");
  // Three hearts of five; the two chosen items ringed in pink and ticked,
  // the others not; the daily challenge, the chosen item's notice, the
  // prices and the start button written.
  auto labels = vextest::LabelsUnder(*Find("ChallengePanel/ChallengeView"));
  for (const char* label : {"TitleBar/TitleText", "NoticeText", "StartButton/Label", "ItemPanel/Item1/Count/NumText",
                            "ItemPanel/Item8/Price/NumText"})
    labels.push_back(Find(label));
  // The probes written with plain numbers are fixed points of the picture, so a change to the item
  // panel's layout means moving them too.
  ExpectPicture("daily",
                {vextest::On(Find("HeartCountView/Hearts/Heart1"), "the first heart", "#FF5A7E", 40),
                 vextest::On(Find("HeartCountView/Slots/Slot5"), "the fifth heart's empty slot", "#F3E8F5", 16),
                 {"the pink ring round the chosen +5 s", 556, 800, "#FF6FA5", 30},
                 {"no ring round the point item", 48, 800, "#FBF8FB", 8},
                 {"the chosen item's green tick", 672, 742, "#3CCB7F", 30},
                 vextest::On(Find("StartButton"), "the pink start button", "#FF6FA5", 30, 0.06f, 0.6f)},
                labels);

  Load("Level");
  Play().SetPlayLevel(6);
  Play().SetWeekChallenge(true);
  Load("Start");
  Settle();
  Advance(0.5);
  Screenshot("start", "weekly");
  ASSERT_TRUE(IsActive("ChallengePanel/ChallengeView/WeekBase"));
  ExpectPicture("weekly", {}, vextest::LabelsUnder(*Find("ChallengePanel/ChallengeView")));

  // Lowered after the load, so the tap on start meets a player without hearts and opens the popup.
  User().heartNum = 0;
  ASSERT_TRUE(Tap("StartButton"));
  Advance(0.6);
  Screenshot("start", "no_heart");
  // Must hold before the probes below, which look inside the popup and dereference what they find.
  ASSERT_NE(Find("NoHeartPopup"), nullptr);
  ExpectPicture("no_heart",
                {vextest::On(Find("NoHeartPopup/Panel/YesButton"), "the exchange button", "#FF6FA5", 30, 0.15f, 0.8f),
                 vextest::On(Find("NoHeartPopup/Panel/NoButton"), "the video button", "#7CC8FF", 30, 0.15f, 0.8f),
                 vextest::On(Find("NoHeartPopup/Panel"), "the card", "#FFFFFF", 4, 0.06f, 0.94f)},
                vextest::LabelsUnder(*Find("NoHeartPopup/Panel")));
}

}  // namespace
