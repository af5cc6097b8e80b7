// The login bonus stamp card with its reward popup, and the daily heart
// gift popup, driven as the top screen drives them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/progression/DailyHeartGiftModel.h"
#include "game/progression/DailyHeartGiftPopupPresenter.h"
#include "game/progression/LoginBonusModel.h"
#include "game/progression/LoginBonusPopupPresenter.h"
#include "game/progression/LoginBonusScreen.h"
#include "game/progression/UserModel.h"
#include "tests/screens/progression/WidgetScreenTest.h"

namespace {

using vexilora::LoginBonusModel;
using vexilora::LoginBonusPopupPresenter;
using vexilora::LoginBonusScreen;
using vexilora::UserModel;

// Runs the stamp card, its reward popup and the heart gift popup on a scripted clock and checks
// stamps, dims, sounds and the user's balance. The model first decides from a date-time whether a
// bonus is due, and then the card opens with the model's entity. Done on the card opens the popup;
// done on the popup pays and moves bonusItemId on by one; the card leaves once the popup has
// closed. Tests choose a day by writing the card's entity beforehand. Tickets are checked through
// the sum of seven item counters, so three tickets add 3 whichever counters receive them.
int ItemCount(const vexilora::UserEntity& u) {
  return u.plusPointNum + u.plusCoinNum + u.plusExpNum + u.plusTimeNum + u.plusPassNum + u.plusLifeNum +
         u.minusAnswerNum;
}

class LoginBonusTest : public vextest::WidgetScreenTest {
 protected:
  void SetUp() override {
    // Set ahead of the base set-up so that it is in place when that runs. This local date, not the
    // server's, gives the card its closing day, 12/31.
    startTime = "2026-12-23 10:00:00";
    WidgetScreenTest::SetUp();
    UserModel().Load();
    LoginBonusModel().Load();
    LoadScene("Top", {Placed("LoginBonusScreen")});
    screen = Find("LoginBonusScreen")->Get<LoginBonusScreen>();
    screen->onExitComplete = [this] { ++exits; };
  }

  // What the top screen does with the server's date-time.
  bool GrantAt(const std::string& now) {
    // The check comes before the entity is shown: in a new month the card is back at day zero by
    // the time the screen opens. When no bonus is due the screen is left untouched.
    LoginBonusModel model;
    if (!model.CanGetBonus(now)) return false;
    screen->ScreenStart(model.Entity());
    Advance(0.5);
    return true;
  }
  // Gives the numbers of the active stamps in ascending order, so a test can compare them with a
  // plain list such as 1 to 5.
  std::vector<int> StampsShown() {
    std::vector<int> shown;
    for (int i = 1; i <= 25; ++i)
      if (IsActive("LoginBonusScreen/Card/SealRoot/Image" + std::to_string(i))) shown.push_back(i);
    return shown;
  }
  // Done on the card, then done on the reward popup; true when both closed.
  void CollectReward() {
    // A failed ASSERT leaves this helper but not the test that called it; the balance checks after
    // the call then fail as well.
    ASSERT_TRUE(Tap("LoginBonusScreen/Card/DoneButton"));
    ASSERT_TRUE(IsActive("LoginBonusPopup"));
    Advance(0.5);
    ASSERT_TRUE(Tap("LoginBonusPopup/Panel/DoneButton"));
    Advance(0.5);
  }
  std::string PopupSprite() { return Find("LoginBonusPopup/Panel/BonusImage")->image()->sprite; }

  // The model here is a temporary, yet its entity is used after it is gone: the entity is shared,
  // not owned by one model. That is why a value written through card() is seen by the model that
  // GrantAt creates.
  auto& user() { return UserModel().Entity(); }
  auto& card() { return LoginBonusModel().Entity(); }

  LoginBonusScreen* screen = nullptr;
  int exits = 0;
};

TEST_F(LoginBonusTest, HiddenUntilStartedAndAllStampsHidden) {
  EXPECT_FALSE(IsActive("LoginBonusScreen"));
  ASSERT_EQ(screen->seals.size(), 25u);
  screen->ScreenStart(card());
  EXPECT_TRUE(StampsShown().empty());
}

TEST_F(LoginBonusTest, FirstDayShowsAnEmptyCardAndPaysThousandCoins) {
  ASSERT_TRUE(GrantAt("2026-12-23 09:00:00"));
  EXPECT_TRUE(IsActive("LoginBonusScreen"));
  EXPECT_TRUE(StampsShown().empty());
  EXPECT_EQ(TextOf("LoginBonusScreen/Card/EndDateText"), "期間：12/31 (木) まで");

  ClearSounds();
  ASSERT_TRUE(Tap("LoginBonusScreen/Card/DoneButton"));
  // The card's button is unusable while the reward is shown.
  EXPECT_FALSE(Find("LoginBonusScreen/Card/DoneButton")->button()->interactable);
  EXPECT_TRUE(Played("sounds/bonus"));
  Advance(0.5);
  EXPECT_EQ(PopupSprite(), "images/login/login_coin1000");
  EXPECT_EQ(TextOf("LoginBonusPopup/Panel/BonusText"), "コインを1000枚GET!!");
  // Nothing is paid before done.
  EXPECT_EQ(user().coinNum, 0);
  EXPECT_EQ(card().bonusItemId, 0);

  ASSERT_TRUE(Tap("LoginBonusPopup/Panel/DoneButton"));
  // Payment happens within the tap, with no time advanced, while the popup still needs its closing
  // time. The exit count therefore stays 0 here and becomes 1 after the half second.
  EXPECT_EQ(user().coinNum, 1000);
  EXPECT_EQ(card().bonusItemId, 1);
  EXPECT_EQ(exits, 0);  // the card waits for the popup to close
  Advance(0.5);
  EXPECT_EQ(Find("LoginBonusPopup"), nullptr);
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(IsActive("LoginBonusScreen"));

  // A second look on the same server day grants nothing.
  EXPECT_FALSE(GrantAt("2026-12-23 22:00:00"));
}

TEST_F(LoginBonusTest, LaterDayShowsTheCollectedStampsAndThatDaysReward) {
  // bonusItemId counts the days already collected. With 5, stamps 1 to 5 show, slot 6 is on offer,
  // and collecting makes it 6.
  card().bonusItemId = 5;
  // The last bonus lies on an earlier day, so one is due, and the last reset lies in the same
  // month, so the card does not start again.
  card().updatedDate = "2026-12-20 08:00:00";
  card().didMonthResetDate = "2026-12-02 08:00:00";
  ASSERT_TRUE(GrantAt("2026-12-23 09:00:00"));
  EXPECT_EQ(StampsShown(), (std::vector<int>{1, 2, 3, 4, 5}));
  // The ring marks slot 6, the day on offer.
  ASSERT_TRUE(IsActive("LoginBonusScreen/Card/TodayMark"));
  // Image6 itself is hidden at this point, but its position can still be read and compared.
  EXPECT_EQ(Find("LoginBonusScreen/Card/TodayMark")->position(),
            Find("LoginBonusScreen/Card/SealRoot/Image6")->position());
  const int items = ItemCount(user());
  ASSERT_TRUE(Tap("LoginBonusScreen/Card/DoneButton"));
  Advance(0.5);
  EXPECT_EQ(PopupSprite(), "images/login/login_ticket");
  EXPECT_EQ(TextOf("LoginBonusPopup/Panel/BonusText"), "チケットを3枚GET!!");
  ASSERT_TRUE(Tap("LoginBonusPopup/Panel/DoneButton"));
  EXPECT_EQ(ItemCount(user()), items + 3);
  EXPECT_EQ(card().bonusItemId, 6);
}

// Shows the popup without the card: it takes its reward from bonusItemId by itself. The day in the
// table is that count before payment, so 24 stands for the 25th reward and leaves the card at 25.
TEST_F(LoginBonusTest, PopupShowsAndPaysTheRewardOfEachKindOfDay) {
  struct Case {
    int day;
    const char* image;
    const char* text;
    int coins, hearts, gems, items;
  };
  const Case cases[] = {
      {2, "login_heart", "ハートを3個GET!!", 0, 3, 0, 0},
      {3, "login_jem", "ジェムを3個GET!!", 0, 0, 3, 0},
      {12, "login_coin2000", "コインを2000枚GET!!", 2000, 0, 0, 0},
      {20, "login_coin3000", "コインを3000枚GET!!", 3000, 0, 0, 0},
      {21, "login_ticket", "チケットを3枚GET!!", 0, 0, 0, 3},
      {24, "login_coin4000", "コインを4000枚GET!!", 4000, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    card().bonusItemId = c.day;
    // This must be a copy. user() returns a reference, but plain auto drops it; with a reference
    // the balance would be compared with itself and all differences would be 0.
    const auto before = user();
    // The node is destroyed when the popup closes, so the reference is used before the tap on done
    // and not after it.
    auto& popup = LoginBonusPopupPresenter::Show(engine::SceneManager::Canvas());
    Advance(0.5);
    EXPECT_EQ(popup.Find("Panel/BonusImage")->image()->sprite, std::string("images/login/") + c.image);
    EXPECT_EQ(popup.Find("Panel/BonusText")->text()->value, c.text);
    ASSERT_TRUE(Tap("LoginBonusPopup/Panel/DoneButton"));
    Advance(0.5);
    EXPECT_EQ(user().coinNum - before.coinNum, c.coins);
    EXPECT_EQ(user().heartNum - before.heartNum, c.hearts);
    EXPECT_EQ(user().gemNum - before.gemNum, c.gems);
    EXPECT_EQ(ItemCount(user()) - ItemCount(before), c.items);
    EXPECT_EQ(card().bonusItemId, c.day + 1);
    EXPECT_EQ(Find("LoginBonusPopup"), nullptr);
  }
}

TEST_F(LoginBonusTest, NewMonthRestartsTheCardAtDayZero) {
  // Twelve days were collected in November. The two dates are only eleven hours apart but in
  // different months, so the first day's 1000 coins are due and not the 2000 that a count of 12
  // would pay.
  card().bonusItemId = 12;
  card().updatedDate = "2026-11-30 20:00:00";
  card().didMonthResetDate = "2026-11-01 08:00:00";
  ASSERT_TRUE(GrantAt("2026-12-01 07:00:00"));
  EXPECT_TRUE(StampsShown().empty());
  CollectReward();
  EXPECT_EQ(user().coinNum, 1000);
  EXPECT_EQ(card().bonusItemId, 1);
}

TEST_F(LoginBonusTest, FullCardShowsEveryStampAndGrantsNothingMoreThisMonth) {
  // One day is missing: 24 stamps show, the last reward is collected and the count reaches 25, the
  // number of seals.
  card().bonusItemId = 24;
  card().updatedDate = "2026-12-22 08:00:00";
  card().didMonthResetDate = "2026-12-01 08:00:00";
  ASSERT_TRUE(GrantAt("2026-12-23 09:00:00"));
  EXPECT_EQ(StampsShown().size(), 24u);
  CollectReward();
  EXPECT_EQ(user().coinNum, 4000);
  EXPECT_EQ(card().bonusItemId, 25);

  // Started directly, because GrantAt refuses a full card and would never show it. The screen is
  // then closed by hand, as no reward popup follows to end it.
  screen->ScreenStart(card());  // a full card, as the player would see it
  EXPECT_EQ(StampsShown().size(), 25u);
  EXPECT_FALSE(IsActive("LoginBonusScreen/Card/TodayMark"));
  screen->ScreenExit();
  // The 24th is a new day, so it is the full card and not the date that refuses the bonus. The
  // same holds on the 31st, until January starts the card again.
  EXPECT_FALSE(GrantAt("2026-12-24 09:00:00"));
  EXPECT_FALSE(GrantAt("2026-12-31 09:00:00"));
  // Next month the card starts again.
  EXPECT_TRUE(GrantAt("2027-01-01 09:00:00"));
  EXPECT_TRUE(StampsShown().empty());
}

TEST_F(LoginBonusTest, TheReportedPeriodEndsOnTheLastDayOfTheLocalMonth) {
  // Moves the local clock alone; no server date is involved. February 2027 has 28 days, so the
  // month's length must be worked out and not assumed.
  SetNow("2027-02-10 12:00:00");
  screen->ScreenStart(card());
  EXPECT_EQ(TextOf("LoginBonusScreen/Card/EndDateText"), "期間：02/28 (日) まで");
}

TEST_F(LoginBonusTest, AHeartGiftOverTheCardShowsAloneUnderOneDimAndTheCardComesBack) {
  ASSERT_TRUE(GrantAt("2026-12-23 09:00:00"));
  auto opacity = [this](const std::string& path) { return Find(path)->opacity(); };
  EXPECT_FLOAT_EQ(opacity("LoginBonusScreen/Card"), 1.0f);
  EXPECT_FLOAT_EQ(opacity("LoginBonusScreen/Background"), 1.0f);

  // The gift opens over the card: the card steps back and its dim gives way
  // at once to the gift's, which shows from the first frame.
  vexilora::DailyHeartGiftPopupPresenter::Show(engine::SceneManager::Canvas());
  // No time has passed since Show: the two dims trade places within that call, so the scene is
  // neither darkened twice nor left bright for a frame. The card, by contrast, is checked after
  // half a second, when it has faded out.
  EXPECT_FLOAT_EQ(opacity("LoginBonusScreen/Background"), 0.0f);
  EXPECT_FLOAT_EQ(opacity("DailyHeartGiftPopup/Background"), 1.0f);
  Advance(0.5);
  EXPECT_FLOAT_EQ(opacity("LoginBonusScreen/Card"), 0.0f);
  EXPECT_FALSE(Tap("LoginBonusScreen/Card/DoneButton"));  // put aside: not tappable

  // Closed, the gift hands the dim back and the card returns.
  ASSERT_TRUE(Tap("DailyHeartGiftPopup/Panel/DoneButton"));
  // The dim goes back within the tap as well, while the popup is still closing.
  EXPECT_FLOAT_EQ(opacity("DailyHeartGiftPopup/Background"), 0.0f);
  EXPECT_FLOAT_EQ(opacity("LoginBonusScreen/Background"), 1.0f);
  Advance(0.5);
  EXPECT_EQ(Find("DailyHeartGiftPopup"), nullptr);
  EXPECT_FLOAT_EQ(opacity("LoginBonusScreen/Card"), 1.0f);

  // The card's done: the card steps back for its reward, one dim throughout.
  ASSERT_TRUE(Tap("LoginBonusScreen/Card/DoneButton"));
  EXPECT_FLOAT_EQ(opacity("LoginBonusScreen/Background"), 0.0f);
  EXPECT_FLOAT_EQ(opacity("LoginBonusPopup/Background"), 1.0f);
  Advance(0.5);
  EXPECT_FLOAT_EQ(opacity("LoginBonusScreen/Card"), 0.0f);
  ASSERT_TRUE(Tap("LoginBonusPopup/Panel/DoneButton"));
  Advance(0.5);
  // The card was put aside twice, for the gift and for its reward, but it has left just once.
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(user().coinNum, 1000);
}

TEST_F(LoginBonusTest, TodaysStampLandsOnTheDayOnOfferOnceTheCardIsOpen) {
  card().bonusItemId = 5;
  card().updatedDate = "2026-12-20 08:00:00";
  card().didMonthResetDate = "2026-12-02 08:00:00";
  // GrantAt is not used here because it advances half a second, and the stamp's lifted, invisible
  // start would be missed.
  LoginBonusModel model;
  ASSERT_TRUE(model.CanGetBonus("2026-12-23 09:00:00"));
  screen->ScreenStart(model.Entity());
  engine::Node* stamp = Find("LoginBonusScreen/Card/TodayStamp");
  ASSERT_TRUE(stamp && stamp->active());
  EXPECT_EQ(stamp->position(), Find("LoginBonusScreen/Card/SealRoot/Image6")->position());
  EXPECT_GT(stamp->scale(), 1.5f);  // lifted
  EXPECT_FLOAT_EQ(stamp->opacity(), 0.0f);
  Advance(1.0);
  EXPECT_FLOAT_EQ(stamp->scale(), 1.0f);  // pressed down
  EXPECT_FLOAT_EQ(stamp->opacity(), 1.0f);
  // It is the look of today only: the collected days are still 1 to 5.
  EXPECT_EQ(StampsShown(), (std::vector<int>{1, 2, 3, 4, 5}));
}

class HeartGiftPopupTest : public vextest::WidgetScreenTest {};

TEST_F(HeartGiftPopupTest, AnnouncesTheGiftAndClosesOnDone) {
  LoadScene("Top");
  UserModel().Load();
  // As the top screen does: the hearts first, the popup 100 ms later.
  UserModel user;
  ASSERT_TRUE(vexilora::DailyHeartGiftModel().Grant("2026-12-23 09:00:00", user));
  // Cleared so that the exact comparison below sees the popup's own sound and nothing from before
  // it.
  ClearSounds();
  auto& popup = vexilora::DailyHeartGiftPopupPresenter::Show(engine::SceneManager::Canvas());
  auto* presenter = popup.Get<vexilora::DailyHeartGiftPopupPresenter>();
  int closed = 0;
  // The counter is captured by reference and must outlive the popup; it does, since the popup is
  // closed and gone before the test ends.
  presenter->onExitComplete = [&] { ++closed; };
  EXPECT_TRUE(IsActive("DailyHeartGiftPopup"));
  EXPECT_EQ(Sounds(), std::vector<std::string>{"sounds/bonus"});
  EXPECT_EQ(TextOf("DailyHeartGiftPopup/Panel/BonusText"), "ハートを10個GET!!");
  EXPECT_EQ(Find("DailyHeartGiftPopup/Panel/BonusImage")->image()->sprite, "images/login/daily_heart");
  Advance(0.5);
  ASSERT_TRUE(Tap("DailyHeartGiftPopup/Panel/DoneButton"));
  // No time lies between the two taps. Were the second one accepted, the exit could run twice and
  // the counter would not stay at 1.
  EXPECT_FALSE(Tap("DailyHeartGiftPopup/Panel/DoneButton"));  // closing: taps are refused
  Advance(0.5);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Find("DailyHeartGiftPopup"), nullptr);
  // The hearts were granted before the popup opened. If it also paid the 10 it announces, this
  // would be 25.
  EXPECT_EQ(UserModel().Entity().heartNum, 15);  // the popup adds nothing of its own
}

}  // namespace
