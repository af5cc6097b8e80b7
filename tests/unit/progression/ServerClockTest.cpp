// The daily rewards against a wrong server clock, and the order of a grant's
// saves.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "game/foundation/DataDirectory.h"
#include "game/foundation/FileUtils.h"
#include "game/foundation/LocalFileRepository.h"
#include "game/foundation/RecordTransaction.h"
#include "game/progression/ChallengeModel.h"
#include "game/progression/DailyHeartGiftModel.h"
#include "game/progression/LoginBonusModel.h"
#include "game/progression/ProgressionState.h"
#include "game/progression/RecoverCounter.h"
#include "game/progression/UserModel.h"
#include "game/progression/WeekChallengeModel.h"
#include "tests/unit/foundation/TestEnvironment.h"

using namespace vexilora;

namespace {

constexpr const char* kToday = "2026-12-23 10:00:00";

// Every record a server time sets, each holding `date`; a card at day 3.
void StoreEveryDate(const std::string& date) {
  LocalFileRepository files;
  files.SaveData("login_bonus", R"({"bonusItemId":3,"updatedDate":")" + date +
                                    R"(","didMonthResetDate":")" + date + R"("})");
  files.SaveData("daily_heart_gift", R"({"updatedDate":")" + date + R"("})");
  files.SaveData("challenge", R"({"updatedDate":")" + date + R"("})");
  files.SaveData("weekchallenge", R"({"updatedDate":")" + date + R"("})");
  files.SaveData("recover", R"({"updatedDate":")" + date + R"("})");
  files.SaveData("user", R"({"heartNum":2,"noAdDate":")" + date + R"("})");
}

std::string Records() {
  std::string all;
  for (const char* name :
       {"login_bonus", "daily_heart_gift", "challenge", "weekchallenge", "recover", "user"}) {
    all += LocalFileRepository().LoadData(name) + "\n";
  }
  return all;
}

// A day a wrong clock stored after today. The daily bonuses only go
// forward: a stored day that reads gives nothing until the server's day is
// later, and nothing of it moves back; one in a year that does not read
// counts as never stored, so each is given again once and the card keeps
// its day. The other records switch nothing off and restart nothing: the
// challenges reset, the heart anchor restarts now, the no-ad item ends.
TEST(ServerClock, AStoredDayAfterTodayGivesNoBonusUntilItIsPassed) {
  const struct {
    const char* stored;
    bool readsAsADay;
    const char* nextDay;  // the first day after both the stored one and today
  } cases[] = {
      {"2026-12-24 12:00:00", true, "2026-12-25 08:00:00"},
      {"2150-01-01 00:00:00", true, "2150-01-02 08:00:00"},
      {"9999-12-31 23:59:59", false, "2026-12-24 08:00:00"},
      {"10000-01-01 00:00:09", false, "2026-12-24 08:00:00"},
      {"1970-01-01 09:00:00", false, "2026-12-24 08:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ResetProgressionState();
    StoreEveryDate(c.stored);
    UserModel user;
    LoginBonusModel login;
    DailyHeartGiftModel gift;
    RecoverCounter counter;

    const bool given = !c.readsAsADay;
    ASSERT_EQ(login.CanGetBonus(kToday), given);
    EXPECT_EQ(login.Entity().bonusItemId, 3);
    if (given) login.LoginBonusNext();
    EXPECT_FALSE(login.CanGetBonus("2026-12-23 23:00:00"));
    EXPECT_EQ(gift.Grant(kToday, user), given);
    EXPECT_FALSE(gift.Grant("2026-12-23 23:00:00", user));
    EXPECT_EQ(user.Entity().heartNum, given ? 12 : 2);
    if (!given) {
      EXPECT_EQ(login.Entity().updatedDate, c.stored);
      EXPECT_EQ(login.Entity().didMonthResetDate, c.stored);
      EXPECT_EQ(gift.Entity().updatedDate, c.stored);
    }
    EXPECT_TRUE(ChallengeModel().CanReset(kToday));
    EXPECT_FALSE(ChallengeModel().CanReset("2026-12-23 23:00:00"));
    EXPECT_TRUE(WeekChallengeModel().CanReset(kToday));
    counter.ReceiveServerTime(kToday, user);
    EXPECT_EQ(counter.Entity().updatedDate, kToday);
    user.UpdateNoAd(kToday);
    EXPECT_FALSE(user.IsNoAd());

    // The first day after both: the card carries on where it was.
    ResetProgressionState();
    EXPECT_TRUE(LoginBonusModel().CanGetBonus(c.nextDay));
    EXPECT_EQ(LoginBonusModel().Entity().bonusItemId, given ? 4 : 3);
  }
}

// A server time outside the readable years is a failed answer: every
// decision refuses it and no record changes.
TEST(ServerClock, AServerTimeOutsideTheYearsChangesNoRecord) {
  StoreEveryDate("2026-12-22 10:00:00");
  const std::string before = Records();
  for (const char* now : {"9999-12-31 23:59:59", "1970-01-01 00:00:00"}) {
    SCOPED_TRACE(now);
    UserModel user;
    EXPECT_THROW(LoginBonusModel().CanGetBonus(now), std::invalid_argument);
    EXPECT_THROW(DailyHeartGiftModel().Grant(now, user), std::invalid_argument);
    EXPECT_THROW(ChallengeModel().CanReset(now), std::invalid_argument);
    EXPECT_THROW(WeekChallengeModel().CanReset(now), std::invalid_argument);
    EXPECT_THROW(RecoverCounter().ReceiveServerTime(now, user), std::invalid_argument);
    EXPECT_THROW(user.UpdateNoAd(now), std::invalid_argument);
  }
  EXPECT_EQ(Records(), before);
}

// The records of the data folder in the order their saves completed (a save
// ends by renaming its new text onto the record's file).
class SaveOrder {
 public:
  SaveOrder() : mFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    ::inotify_add_watch(mFd, DataDirectory::Get().c_str(), IN_MOVED_TO);
  }
  ~SaveOrder() { ::close(mFd); }
  SaveOrder(const SaveOrder&) = delete;
  SaveOrder& operator=(const SaveOrder&) = delete;

  std::vector<std::string> Saved() {
    alignas(inotify_event) char buf[4096];
    ssize_t n;
    while ((n = ::read(mFd, buf, sizeof buf)) > 0) {
      for (char* p = buf; p < buf + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        if (event->len > 0) mSaved.emplace_back(event->name);
        p += sizeof(inotify_event) + event->len;
      }
    }
    return mSaved;
  }

 private:
  int mFd;
  std::vector<std::string> mSaved;
};

// A grant's reward and its day's mark are one commit: the journal holding
// both lands first, then the two records, so that a stop anywhere gives the
// day's reward once or not yet, never twice.
TEST(GrantOrder, TheRewardAndItsDayAreOneCommit) {
  UserModel user;
  user.Load();
  LoginBonusModel login;
  login.Load();
  DailyHeartGiftModel gift;
  gift.Load();
  const std::vector<std::string> commit = {RecordTransaction::JOURNAL_NAME, "daily_heart_gift.txt", "user.txt"};
  {
    SaveOrder order;
    ASSERT_TRUE(gift.Grant(kToday, user));
    EXPECT_EQ(order.Saved(), commit);
  }
  {
    // Nothing is saved when the card is shown; the player's done saves the
    // reward and the day, as the stamp card's popup does.
    SaveOrder order;
    ASSERT_TRUE(login.CanGetBonus(kToday));
    EXPECT_TRUE(order.Saved().empty());
    RecordTransaction transaction;
    user.AddLoginBonus(login.GetBonus());
    login.LoginBonusNext();
    EXPECT_TRUE(transaction.Commit());
    EXPECT_EQ(order.Saved(),
              (std::vector<std::string>{RecordTransaction::JOURNAL_NAME, "login_bonus.txt", "user.txt"}));
  }
  // Shown and left without done: the next start offers the same bonus.
  ResetProgressionState();
  ASSERT_TRUE(LoginBonusModel().CanGetBonus("2026-12-24 10:00:00"));
  ResetProgressionState();
  EXPECT_TRUE(LoginBonusModel().CanGetBonus("2026-12-24 10:05:00"));
  EXPECT_EQ(LoginBonusModel().Entity().bonusItemId, 1);
}

}  // namespace
