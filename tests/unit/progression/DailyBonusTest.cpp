/*
 * Checks the daily login bonus and the daily heart gift by playing visits at given server times.
 * Launch drops the state in memory, loads the user, the bonus card and the gift record, and grants
 * what is due, so one launch reaches the next through the stored records. Some tests write those
 * records first, to begin in the middle of a card. Results are read from the Visit that Launch
 * returns and from what was stored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "game/foundation/FileUtils.h"
#include "game/foundation/LocalFileRepository.h"
#include "game/progression/DailyHeartGiftModel.h"
#include "game/progression/LoginBonusModel.h"
#include "game/progression/ProgressionState.h"
#include "game/progression/UserModel.h"
#include "tests/unit/foundation/TestEnvironment.h"

using namespace vexilora;

namespace {

// What the top screen does with the server time: the login bonus is paid on
// done; the heart gift is added at once.
struct Visit {
  bool loginBonus = false;
  bool heartGift = false;
  // Stays -1 when no login bonus is due, since 0 is the card's first day.
  int day = -1;
};

Visit Launch(const std::string& now) {
  ResetProgressionState();  // every launch is a new process
  UserModel user;
  user.Load();
  LoginBonusModel login;
  login.Load();
  DailyHeartGiftModel gift;
  gift.Load();
  Visit visit;
  // CanGetBonus may itself restart the card for a new month, so the day is read only after it.
  // GetBonus goes by the current bonusItemId, so the payment has to come before LoginBonusNext
  // moves the card on.
  if (login.CanGetBonus(now)) {
    visit.loginBonus = true;
    visit.day = login.Entity().bonusItemId;
    user.AddLoginBonus(login.GetBonus());
    login.LoginBonusNext();
  }
  // Outside the if, because the gift has a stored day of its own and still comes when the card is
  // full.
  visit.heartGift = gift.Grant(now, user);
  return visit;
}

// A new phone: every stored record gone.
void ClearDataFolder() {
  for (const auto& entry : std::filesystem::directory_iterator(vextest::CurrentDataDir()))
    std::filesystem::remove_all(entry.path());
}

// Resetting first makes the card come from its stored record and not from what the last launch
// left in memory.
LoginBonusEntity StoredCard() {
  ResetProgressionState();
  return LoginBonusModel().Entity();
}

TEST(DailyBonus, FirstStartGrantsBothAndTheMonthCheckBeginsNextDay) {
  const Visit first = Launch("2026-12-05 09:00:00");
  EXPECT_TRUE(first.loginBonus);
  EXPECT_TRUE(first.heartGift);
  EXPECT_EQ(first.day, 0);
  EXPECT_EQ(UserModel().Entity().coinNum, 1000);
  // A new user has 5 hearts and the gift adds 10.
  EXPECT_EQ(UserModel().Entity().heartNum, 15);
  EXPECT_EQ(FileUtils::ReadText(vextest::DataFile("login_bonus.txt")),
            "{\"bonusItemId\":1,\"updatedDate\":\"2026-12-05 09:00:00\",\"didMonthResetDate\":\"\"}");
  EXPECT_EQ(FileUtils::ReadText(vextest::DataFile("daily_heart_gift.txt")),
            "{\"updatedDate\":\"2026-12-05 09:00:00\"}");

  const Visit sameDay = Launch("2026-12-05 23:59:59");
  EXPECT_FALSE(sameDay.loginBonus);
  EXPECT_FALSE(sameDay.heartGift);
  EXPECT_EQ(StoredCard().didMonthResetDate, "2026-12-05 23:59:59");  // first check: set, no restart

  // Only about 15 hours after the first grant: the calendar day counts, not 24 hours gone by.
  const Visit nextDay = Launch("2026-12-06 00:00:01");
  EXPECT_TRUE(nextDay.loginBonus);
  EXPECT_EQ(nextDay.day, 1);  // not restarted
  EXPECT_TRUE(nextDay.heartGift);
  EXPECT_EQ(UserModel().Entity().heartNum, 25);
}

TEST(DailyBonus, MissedDaysAreNotMadeUpAndAFullCardWaitsForTheMonth) {
  LocalFileRepository().SaveData(
      "login_bonus",
      "{\"bonusItemId\":24,\"updatedDate\":\"2026-12-27 08:00:00\",\"didMonthResetDate\":\"2026-12-01 08:00:00\"}");
  // The 28th was missed, yet day 24 is paid and not skipped: the card counts bonuses taken, not
  // dates.
  const Visit last = Launch("2026-12-29 08:00:00");
  EXPECT_EQ(last.day, 24);
  EXPECT_EQ(UserModel().Entity().coinNum, 4000);
  const Visit full = Launch("2026-12-30 08:00:00");
  EXPECT_FALSE(full.loginBonus);
  EXPECT_TRUE(full.heartGift);
  EXPECT_EQ(StoredCard().bonusItemId, 25);
  // The new month restarts the card at day 0, across the year boundary too.
  const Visit january = Launch("2027-01-01 00:00:00");
  EXPECT_TRUE(january.loginBonus);
  EXPECT_EQ(january.day, 0);
  EXPECT_EQ(StoredCard().bonusItemId, 1);
}

TEST(DailyBonus, NewMonthRestartsAHalfFullCard) {
  LocalFileRepository().SaveData(
      "login_bonus",
      "{\"bonusItemId\":12,\"updatedDate\":\"2026-11-30 22:00:00\",\"didMonthResetDate\":\"2026-11-02 08:00:00\"}");
  const Visit visit = Launch("2026-12-01 07:00:00");
  EXPECT_TRUE(visit.loginBonus);
  EXPECT_EQ(visit.day, 0);
  // Day 0 pays 1000 coins; had the card gone on at day 12, it would have been 2000.
  EXPECT_EQ(UserModel().Entity().coinNum, 1000);
  EXPECT_EQ(StoredCard().didMonthResetDate, "2026-12-01 07:00:00");
}

// Only a later server day grants, each bonus against its own stored day; a
// day at or before the stored one grants nothing and changes nothing stored.
TEST(DailyBonus, OnlyALaterServerDayGrants) {
  struct Case {
    const char* name;
    const char* storedDay;  // both records' last day; nullptr: never stored
    const char* now;
    bool granted;
  };
  // A stored day that cannot be read does not hold back the grant, and the card still keeps its
  // place at 5. The earlier-month case makes sure that a month merely different from the restart
  // date does not restart the card.
  const Case cases[] = {
      {"later day", "2026-12-10 20:00:00", "2026-12-11 00:00:05", true},
      {"same day", "2026-12-10 20:00:00", "2026-12-10 23:59:59", false},
      {"earlier day", "2026-12-10 20:00:00", "2026-12-09 23:00:00", false},
      {"server clock at 2000", "2026-12-10 20:00:00", "2000-01-01 00:00:00", false},
      {"earlier month", "2026-12-10 20:00:00", "2026-11-30 08:00:00", false},
      {"unreadable stored day", "12/10 20:00", "2026-12-11 00:00:05", true},
      {"first ever", nullptr, "2026-12-11 00:00:05", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDataFolder();
    // The restart date lies in the same month as the readable stored days, so a refused visit has
    // no reason to rewrite it and the file can be compared character for character.
    const std::string card =
        c.storedDay ? std::string("{\"bonusItemId\":5,\"updatedDate\":\"") + c.storedDay +
                          "\",\"didMonthResetDate\":\"2026-12-01 08:00:00\"}"
                    : "";
    const std::string gift = c.storedDay ? std::string("{\"updatedDate\":\"") + c.storedDay + "\"}" : "";
    if (c.storedDay) {
      LocalFileRepository().SaveData("login_bonus", card);
      LocalFileRepository().SaveData("daily_heart_gift", gift);
    }
    const Visit visit = Launch(c.now);
    EXPECT_EQ(visit.loginBonus, c.granted);
    EXPECT_EQ(visit.heartGift, c.granted);
    if (c.granted) {
      EXPECT_EQ(visit.day, c.storedDay ? 5 : 0);  // the card goes on where it was
      EXPECT_EQ(StoredCard().updatedDate, c.now);
      EXPECT_EQ(DailyHeartGiftModel().Entity().updatedDate, c.now);
    } else {
      EXPECT_EQ(FileUtils::ReadText(vextest::DataFile("login_bonus.txt")), card);
      EXPECT_EQ(FileUtils::ReadText(vextest::DataFile("daily_heart_gift.txt")), gift);
      // No user record was saved, so 5 hearts and 0 coins are what a new user starts with.
      EXPECT_EQ(UserModel().Entity().heartNum, 5);
      EXPECT_EQ(UserModel().Entity().coinNum, 0);
    }
  }
}

// A server clock that once reads 2000-01-01 neither restarts the card then
// nor leaves a restart date that the right clock takes for a new month.
TEST(DailyBonus, AClockSetBackDoesNotRestartTheCard) {
  ASSERT_TRUE(Launch("2026-12-05 09:00:00").loginBonus);  // day 0; no restart date yet
  const Visit wrong = Launch("2000-01-01 00:00:00");
  EXPECT_FALSE(wrong.loginBonus);
  EXPECT_FALSE(wrong.heartGift);
  // Had 2000-01-01 been kept here, the launch on 2026-12-06 would find another month and pay day 0
  // again instead of day 1.
  EXPECT_EQ(StoredCard().didMonthResetDate, "");
  const Visit right = Launch("2026-12-06 09:00:00");
  EXPECT_TRUE(right.loginBonus);
  EXPECT_EQ(right.day, 1);
  EXPECT_EQ(StoredCard().bonusItemId, 2);
  EXPECT_EQ(UserModel().Entity().coinNum, 1000);  // day 0 paid once; day 1 is tickets
}

TEST(DailyBonus, DayTable) {
  struct Case {
    int day;
    const char* image;
    const char* text;
    int coins, hearts, gems, items;
  };
  const Case cases[] = {
      {0, "login_coin1000", "コインを1000枚GET!!", 1000, 0, 0, 0},
      {4, "login_coin1000", "コインを1000枚GET!!", 1000, 0, 0, 0},
      {21, "login_ticket", "チケットを3枚GET!!", 0, 0, 0, 3},
      {1, "login_ticket", "チケットを3枚GET!!", 0, 0, 0, 3},
      {22, "login_heart", "ハートを3個GET!!", 0, 3, 0, 0},
      {23, "login_jem", "ジェムを3個GET!!", 0, 0, 3, 0},
      {12, "login_coin2000", "コインを2000枚GET!!", 2000, 0, 0, 0},
      {16, "login_coin3000", "コインを3000枚GET!!", 3000, 0, 0, 0},
      {24, "login_coin4000", "コインを4000枚GET!!", 4000, 0, 0, 0},
      {25, "", "", 0, 0, 0, 0},
  };
  LoginBonusModel model;
  for (const Case& c : cases) {
    model.Entity().bonusItemId = c.day;
    const auto bonus = model.GetBonus();
    // Day 25 is past the card's last day and has no image or text to look up, so only its empty
    // bonus is checked.
    if (c.day < LoginBonusModel::MAX_LOGIN_BONUS_NUM) {
      EXPECT_STREQ(LoginBonusModel::IMAGES[static_cast<size_t>(c.day)], c.image) << c.day;
      EXPECT_STREQ(LoginBonusModel::TEXTS[static_cast<size_t>(c.day)], c.text) << c.day;
    }
    EXPECT_EQ(bonus.coinNum, c.coins) << c.day;
    EXPECT_EQ(bonus.heartNum, c.hearts) << c.day;
    EXPECT_EQ(bonus.gemNum, c.gems) << c.day;
    int items = 0;
    for (int i = 0; i < 7; ++i) items += bonus.item.Get(i);
    EXPECT_EQ(items, c.items) << c.day;
  }
}

TEST(DailyBonus, CardPeriodEndsOnTheLastDayOfTheLocalMonth) {
  using namespace std::chrono;
  auto at = [](int y, unsigned m, unsigned d) {
    return engine::LocalDateTime{date::local_days{date::year{y} / m / d}.time_since_epoch()} + hours{12};
  };
  // An early day, the month's last day itself and a leap February: 2028 is a leap year, so that
  // card ends on the 29th.
  EXPECT_EQ(LoginBonusModel::GetEndDateText(at(2027, 1, 5)), "期間：01/31 (日) まで");
  EXPECT_EQ(LoginBonusModel::GetEndDateText(at(2026, 12, 31)), "期間：12/31 (木) まで");
  EXPECT_EQ(LoginBonusModel::GetEndDateText(at(2028, 2, 1)), "期間：02/29 (火) まで");
}

TEST(DailyBonus, ABadServerTimeDecidesNothing) {
  LoginBonusModel login;
  DailyHeartGiftModel gift;
  // A date without its clock part, like an empty string below, throws instead of giving false, so
  // it cannot pass for a bonus already taken.
  EXPECT_THROW(login.CanGetBonus("2026-12-05"), std::invalid_argument);
  UserModel user;
  EXPECT_THROW(gift.Grant("", user), std::invalid_argument);
  EXPECT_EQ(login.Entity().updatedDate, "");
  EXPECT_EQ(gift.Entity().updatedDate, "");
  // An unfinished visit (shown, never paid) offers the same day number next day.
  EXPECT_TRUE(login.CanGetBonus("2026-12-05 09:00:00"));
  // The check above did not move the card: LoginBonusNext does that, and it was not called.
  EXPECT_EQ(Launch("2026-12-06 09:00:00").day, 0);
}

}  // namespace
