/*
 * Exercises the player's record, its wallet and the level table by comparing entities in memory
 * and the text on disk with literal expectations. A test that needs a certain starting state
 * plants raw text before the first access, because the record is read once and then shared by
 * every model. To see what a call really saved, a test drops that shared state and loads again.
 * The level-up tests take their costs from the loaded table instead of repeating them, so they
 * hold when its numbers change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <stdexcept>

#include "game/foundation/FileUtils.h"
#include "game/foundation/LocalFileRepository.h"
#include "game/progression/ProgressionState.h"
#include "game/progression/UserLevel.h"
#include "game/progression/UserModel.h"
#include "tests/unit/foundation/TestEnvironment.h"

using namespace vexilora;

namespace {

// Compared as a whole string, so key order, the lack of spaces and every default count. A field
// added to the record, or one moved, must be changed here too.
const char* kFresh =
    "{\"id\":0,\"name\":\"\",\"favorite\":\"\",\"pointNum\":0,\"levelId\":1,\"heartNum\":5,"
    "\"gemNum\":0,\"coinNum\":0,\"expNum\":0,\"playCount\":0,\"plusPointNum\":0,"
    "\"plusCoinNum\":0,\"plusExpNum\":0,\"plusTimeNum\":0,\"plusPassNum\":0,\"plusLifeNum\":0,"
    "\"minusAnswerNum\":0,\"noAdDate\":\"\"}";

// Returns the raw text without parsing it, so a test can tell a rewritten file from an untouched
// one even when both hold the same values.
std::string Stored() { return FileUtils::ReadText(vextest::DataFile("user.txt")); }

// A new process: the in-memory record is gone, the files stay.
UserModel Restart() {
  // The reset has to come before Load(): with a record still in memory, Load() would not read the
  // file and the test would only see its own unsaved state.
  ResetProgressionState();
  UserModel user;
  user.Load();
  return user;
}

TEST(UserRecord, FreshRecordIsStoredExactly) {
  UserModel user;
  user.Load();
  EXPECT_EQ(Stored(), "");  // loading writes nothing
  user.Save();
  EXPECT_EQ(Stored(), kFresh);
}

TEST(UserRecord, OldRecordsUnknownKeysAndJapaneseNames) {
  // Mixes an unknown key with a record that lacks most of the known ones. Neither makes it count
  // as damaged.
  LocalFileRepository().SaveData(
      "user", "{\"name\":\"ファン\",\"coinNum\":120,\"retiredField\":[1,2],\"levelId\":3}");
  UserModel user;
  user.Load();
  EXPECT_EQ(user.Entity().name, "ファン");
  EXPECT_EQ(user.Entity().coinNum, 120);
  EXPECT_EQ(user.Entity().levelId, 3);
  EXPECT_EQ(user.Entity().heartNum, 5);  // absent: fresh value
  EXPECT_EQ(user.Entity().noAdDate, "");

  // The quotation marks inside the name must be escaped on saving, or the restart below would find
  // a broken record.
  user.SetName("夏目 りんか推し\"☆\"");
  user.SetFavorite("氷室 あおい");
  // A save writes only the fields the record knows, so the unknown key is gone after the first
  // setter.
  EXPECT_EQ(Stored().find("retiredField"), std::string::npos);
  auto again = Restart();
  EXPECT_EQ(again.Entity().name, "夏目 りんか推し\"☆\"");
  EXPECT_EQ(again.Entity().favorite, "氷室 あおい");
  EXPECT_FALSE(again.IsNoName());
  EXPECT_FALSE(again.IsNoFavorite());
}

TEST(UserRecord, DamagedRecordIsKeptAsideAndTheGameStartsFresh) {
  // The text stops inside a string, as a half-written file would. Its copy must exist before the
  // next save, since that save replaces user.txt and would destroy what is left of the player's
  // data.
  LocalFileRepository().SaveData("user", "{\"id\":0,\"name\":\"trunc");
  UserModel user;
  user.Load();
  EXPECT_EQ(user.Entity().heartNum, 5);
  EXPECT_EQ(FileUtils::ReadText(vextest::DataFile("user.txt.damaged")), "{\"id\":0,\"name\":\"trunc");
  user.IncrementCoins(10);
  EXPECT_EQ(Restart().Entity().coinNum, 10);
}

TEST(UserRecord, SharedByEveryInstanceAndLoadedOnce) {
  UserModel a;
  a.Load();
  UserModel b;
  // b never calls Load() itself; its increment still lands in the record that a reads.
  b.IncrementGems(3);
  EXPECT_EQ(a.Entity().gemNum, 3);
  LocalFileRepository().SaveData("user", "{\"gemNum\":99}");
  b.Load();  // already in memory: not re-read
  EXPECT_EQ(a.Entity().gemNum, 3);
}

TEST(UserRecord, UserIdIsStoredApart) {
  UserModel user;
  EXPECT_FALSE(user.ExistId());
  user.SetId("8812");
  EXPECT_TRUE(user.ExistId());
  EXPECT_EQ(FileUtils::ReadText(vextest::DataFile("user_id.txt")), "8812");
  // Update() saves by itself: nothing else is called before the restart below finds the new name.
  user.Update("サーバー名", "柚木 ななせ", 12, 3400);
  EXPECT_EQ(user.Entity().levelId, 12);
  EXPECT_EQ(user.Entity().pointNum, 3400);
  EXPECT_EQ(Restart().Entity().name, "サーバー名");
}

TEST(UserRecord, OnlyAnIdAsTheServerIssuesThemIsStored) {
  // An id passes with 1 to 18 digits that are not all zero. Nineteen sevens would still fit a
  // signed 64-bit integer, so it is the length that refuses them. The last row gives its length
  // explicitly, because a plain literal would end at the NUL and become the valid "12".
  const struct {
    std::string id;
    bool kept;
  } cases[] = {
      {"8812", true},
      {"1", true},
      {std::string(18, '9'), true},
      {std::string(19, '7'), false},
      {"0", false},
      {"000", false},
      {"-5", false},
      {"+5", false},
      {"u-8812", false},
      {"Az09_-", false},
      {"", false},
      {"12 34", false},
      {"1&user_id=2", false},
      {"a/b", false},
      {"a%20", false},
      {"ユーザー", false},
      {std::string("12\0", 3), false},
  };
  for (const auto& c : cases) {
    UserModel user;
    // Put back in each round, so that a refused id is seen to leave the stored one in place rather
    // than empty it.
    LocalFileRepository().SaveData(UserRepository::keyId, "4711");
    if (c.kept) {
      user.SetId(c.id);
    } else {
      EXPECT_THROW(user.SetId(c.id), std::invalid_argument) << c.id;
    }
    EXPECT_EQ(user.GetId(), c.kept ? c.id : "4711") << c.id;
  }
}

// The secret's record is the one save that keeps a new player: it names the
// id, with or without a secret, and is what a lost "user_id" is taken back
// from. Records of earlier versions still read.
TEST(UserRecord, TheSecretsRecordNamesTheIdAndKeepsThePlayer) {
  const struct {
    const char* what;
    std::string secret;  // what the server issued
  } issued[] = {{"with a secret", "5ec2e7"}, {"from a server without secrets", ""}};
  for (const auto& c : issued) {
    SCOPED_TRACE(c.what);
    UserModel().SetId("77", c.secret);
    EXPECT_EQ(FileUtils::ReadText(vextest::DataFile("user_secret.txt")),
              R"({"user_id":"77","user_secret":")" + c.secret + R"("})");
    // Exactly read and write for the owner: one bit for the group or for others fails the
    // comparison. The mask leaves out the special bits above the nine permission bits.
    EXPECT_EQ(std::filesystem::status(vextest::DataFile("user_secret.txt")).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A stop right after the record: the next start finds the player.
    std::filesystem::remove(vextest::DataFile("user_id.txt"));
    EXPECT_EQ(Restart().GetId(), "77");
    EXPECT_EQ(UserModel().GetSecret(), c.secret);
    // Checked after GetId(), because the start that takes the id from the secret's record also
    // writes it back to its own file.
    EXPECT_EQ(FileUtils::ReadText(vextest::DataFile("user_id.txt")), "77");
  }

  const struct {
    const char* what;
    const char* record;
  } namesNoPlayer[] = {
      {"an emptied record", ""},
      {"no id in it", R"({"user_secret":"5ec2e7"})"},
      {"an id the server never issues", R"({"user_id":"../7","user_secret":"5ec2e7"})"},
  };
  for (const auto& c : namesNoPlayer) {
    SCOPED_TRACE(c.what);
    // With the id's own file gone, the secret's record is the only possible source of an id, so
    // each row tests that record alone.
    std::filesystem::remove(vextest::DataFile("user_id.txt"));
    LocalFileRepository().SaveData("user_secret", c.record);
    EXPECT_FALSE(Restart().ExistId());
    EXPECT_FALSE(std::filesystem::exists(vextest::DataFile("user_id.txt")));
  }
  // A stored id and a record of another player: the id's own file decides,
  // and the other player's secret is not sent for it.
  LocalFileRepository().SaveData("user_id", "12");
  LocalFileRepository().SaveData("user_secret", R"({"user_id":"77","user_secret":"5ec2e7"})");
  EXPECT_EQ(Restart().GetId(), "12");
  EXPECT_EQ(UserModel().GetSecret(), "");
}

TEST(UserRecord, ServerCopyOutsideTheRecordsRulesChangesNothing) {
  // The limit counts letters, not bytes: each of these takes three bytes in UTF-8, so the name
  // that must pass is 120 bytes long.
  const std::string fortyLetters = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "あ";
    return s;
  }();
  const struct {
    const char* what;
    std::string name, favorite;
    std::int32_t level, point;
    bool kept;
  } cases[] = {
      {"lowest level, no points, no favourite", "", "", 1, 0, true},
      {"top level, forty letters", fortyLetters, "夏目 りんか", UserLevel::MAX_USER_LEVEL, 5, true},
      {"level 0", "n", "", 0, 5, false},
      {"level 100", "n", "", UserLevel::MAX_USER_LEVEL + 1, 5, false},
      {"huge level", "n", "", std::numeric_limits<std::int32_t>::max(), 5, false},
      {"negative points", "n", "", 4, -1, false},
      {"not a member", "n", "誰か", 4, 5, false},
      {"forty-one letters", fortyLetters + "a", "", 4, 5, false},
      {"200,000 letters", std::string(200000, 'x'), "", 4, 5, false},
  };
  for (const auto& c : cases) {
    // Without the reset, the record of the round before would stay in memory and the planted one
    // would not be read.
    ResetProgressionState();
    LocalFileRepository().SaveData("user", "{\"name\":\"前\",\"levelId\":3,\"pointNum\":70}");
    UserModel user;
    if (c.kept) {
      user.Update(c.name, c.favorite, c.level, c.point);
    } else {
      // The values are refused as a whole. A valid name next to level 0 must not be stored either,
      // which is why name, level and points are all compared below.
      EXPECT_THROW(user.Update(c.name, c.favorite, c.level, c.point), std::invalid_argument) << c.what;
    }
    // The entity belongs to the record shared by all models, so the reference does not depend on
    // the temporary model returned here.
    const auto& e = Restart().Entity();
    EXPECT_EQ(e.name, c.kept ? c.name : "前") << c.what;
    EXPECT_EQ(e.levelId, c.kept ? c.level : 3) << c.what;
    EXPECT_EQ(e.pointNum, c.kept ? c.point : 70) << c.what;
  }
}

// Unlike a server copy, which is refused, a stored record is clamped: the level into 1 to
// MAX_USER_LEVEL, the points to at least 0. Level 5000000 with -20 points becomes the top level
// with 0.
TEST(UserRecord, StoredLevelAndPointsOutsideTheirRangeAreBroughtBack) {
  const struct {
    const char* stored;
    std::int32_t level, point;
  } cases[] = {
      {"{\"levelId\":99,\"pointNum\":0}", 99, 0},
      {"{\"levelId\":5000000,\"pointNum\":-20}", UserLevel::MAX_USER_LEVEL, 0},
      {"{\"levelId\":0,\"pointNum\":12}", 1, 12},
      {"{\"levelId\":-7}", 1, 0},
  };
  for (const auto& c : cases) {
    LocalFileRepository().SaveData("user", c.stored);
    const auto& e = Restart().Entity();
    EXPECT_EQ(e.levelId, c.level) << c.stored;
    EXPECT_EQ(e.pointNum, c.point) << c.stored;
  }
}

TEST(Wallet, HeartRecoveryStopsAtFiveButRewardsDoNot) {
  struct Case {
    int hearts, add, expected;
  };
  // Recovery fills up to 5 and never lowers: 3+4 stops at 5, while 6+4 stays at 6.
  for (const Case c : {Case{3, 4, 5}, Case{0, 2, 2}, Case{4, 1, 5}, Case{6, 4, 6}, Case{5, 1, 5}}) {
    ResetProgressionState();
    // The space after the colon is deliberate. A save writes none, so finding it again below
    // proves that the file was not rewritten.
    LocalFileRepository().SaveData("user", "{\"heartNum\": " + std::to_string(c.hearts) + "}");
    UserModel user;
    user.RecoverHearts(c.add);
    EXPECT_EQ(user.Entity().heartNum, c.expected) << c.hearts << "+" << c.add;
    if (c.hearts >= 5) {
      // Nothing to recover: the stored text is not rewritten.
      EXPECT_EQ(Stored(), "{\"heartNum\": " + std::to_string(c.hearts) + "}");
    }
  }
  // Carries on with the shared record of the last case, which holds 5 hearts; the sum below is
  // 5+10+1.
  UserModel user;
  user.RecoverHeart();  // at 5: no change
  EXPECT_EQ(user.Entity().heartNum, 5);
  user.IncrementHearts(10);
  user.IncrementHeart();
  EXPECT_EQ(user.Entity().heartNum, 16);
  EXPECT_FALSE(user.ShouldRecover());
}

TEST(Wallet, CoinsGemsAndTheirLimits) {
  UserModel user;
  user.IncrementCoins(300);
  // A refused payment takes nothing, not even the 300 that are there.
  EXPECT_FALSE(user.DecrementCoin(301));
  EXPECT_EQ(user.Entity().coinNum, 300);
  EXPECT_TRUE(user.DecrementCoin(300));
  EXPECT_EQ(user.Entity().coinNum, 0);
  // The unchecked decrements trust their callers.
  user.DecrementGems(2);
  EXPECT_EQ(user.Entity().gemNum, -2);
  // A wallet never wraps around.
  user.IncrementCoins(std::numeric_limits<std::int32_t>::max());
  user.IncrementCoins(5000);
  EXPECT_EQ(user.Entity().coinNum, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(Restart().Entity().coinNum, std::numeric_limits<std::int32_t>::max());
}

TEST(Wallet, ItemStocksAndTheNoAdItem) {
  UserModel user;
  ItemBonus bonus;
  bonus.item.Add(2, 2);
  bonus.item.Add(6, 1);
  bonus.coinNum = 10;
  user.AddChallengeBonus(bonus);
  EXPECT_EQ(user.GetItemNum(2), 2);
  EXPECT_EQ(user.GetItemNum(6), 1);
  EXPECT_EQ(user.Entity().coinNum, 10);
  user.DecrementItem(6);
  user.DecrementMinusAnswer();  // stock 0 stays 0
  EXPECT_EQ(user.GetItemNum(6), 0);
  EXPECT_EQ(user.GetItemNum(8), 0);

  // Number 7 is answered from noAdDate: 1 while a date is set, 0 otherwise.
  EXPECT_EQ(user.GetItemNum(7), 0);
  user.SetNoAd("2026-12-23 10:00:00");
  EXPECT_EQ(user.GetItemNum(7), 1);
  user.DecrementItem(7);  // the no-ad item is not a stock
  EXPECT_TRUE(user.IsNoAd());
  user.UpdateNoAd("2026-12-24 09:59:59");  // 23 h 59 min
  EXPECT_TRUE(user.IsNoAd());
  // A current time that does not read throws and leaves the item running, whereas an unreadable
  // stored date, further below, ends it.
  EXPECT_THROW(user.UpdateNoAd("tomorrow"), std::invalid_argument);
  EXPECT_TRUE(user.IsNoAd());
  user.UpdateNoAd("2026/12/24 10:00:00");  // 24 h
  EXPECT_FALSE(user.IsNoAd());
  EXPECT_EQ(Restart().Entity().noAdDate, "");

  user.SetNoAd("garbled");  // a stored date that no longer reads expires
  user.UpdateNoAd("2026-12-24 10:00:00");
  EXPECT_FALSE(user.IsNoAd());
}

TEST(Wallet, ResetHeartGemCoinItemsKeepsIdentityAndLevel) {
  UserModel user;
  user.Update("名前", "朝凪 ひより", 7, 900);
  user.SetNoAd("2026-12-23 10:00:00");
  user.IncrementCoins(5);
  // Assigning through Entity() changes memory only; the reset on the next line does the saving.
  user.Entity().plusLifeNum = 3;
  user.ResetHeartGemCoinItems();
  const auto& e = Restart().Entity();
  EXPECT_EQ(e.heartNum, 0);
  EXPECT_EQ(e.coinNum, 0);
  EXPECT_EQ(e.plusLifeNum, 0);
  EXPECT_EQ(e.levelId, 7);
  EXPECT_EQ(e.pointNum, 900);
  EXPECT_EQ(e.noAdDate, "2026-12-23 10:00:00");
}

TEST(LevelTable, ShippedTableHas99RisingLevels) {
  UserLevel::Init();
  ASSERT_EQ(UserLevel::levelInfoList.size(), 99u);
  EXPECT_EQ(UserLevel::GetLevelInfo(1).needExpNum, 60);
  for (int level = 1; level <= 99; ++level) {
    const LevelInfo info = UserLevel::GetLevelInfo(level);
    EXPECT_EQ(info.levelId, std::to_string(level));
    EXPECT_FALSE(info.title.empty());
    if (level <= 5) {
      EXPECT_EQ(info.needCoinNum, 0) << level;
    }
    if (level > 1) {
      EXPECT_GT(info.needExpNum, UserLevel::GetLevelInfo(level - 1).needExpNum) << level;
      // Starts at level 7 because levels 1 to 5 are free and 6 is the first with a price, which
      // the check after the loop covers.
      if (level > 6) {
        EXPECT_GT(info.needCoinNum, UserLevel::GetLevelInfo(level - 1).needCoinNum);
      }
    }
  }
  EXPECT_GT(UserLevel::GetLevelInfo(6).needCoinNum, 0);
}

TEST(LevelTable, ReadsCrLfAndSkipsMalformedLines) {
  UserLevel::Reset();
  // Three lines survive: the row with "x" for a number, the empty line and the two-field row are
  // skipped, and the fifth field of the last row is ignored.
  UserLevel::LoadUserLevelFile("1,10,0,新人\r\n2,x,5,壊れた\r\n\r\n2,20,5,中堅\r\n3,30\n3,40,9,古参,余り");
  ASSERT_EQ(UserLevel::levelInfoList.size(), 3u);
  EXPECT_EQ(UserLevel::GetLevelInfo(1).title, "新人");
  EXPECT_EQ(UserLevel::GetLevelInfo(2).needExpNum, 20);
  EXPECT_EQ(UserLevel::GetLevelInfo(3).title, "古参");
  EXPECT_EQ(UserLevel::GetLevelInfo(50).levelId, "3");  // beyond the table: the last row
}

TEST(LevelUp, ExperienceCapAndPaidLevelUp) {
  UserModel user;
  user.Load();
  const LevelInfo level1 = user.GetLevelInfo();
  // A local type is enough because AddPlayBonus() accepts anything with these three members.
  struct PlayReward {
    std::int32_t pointNum, expNum, coinNum;
  };
  // With the shipped table's 60 for level 1, 100 points of experience are offered and 60 are kept.
  user.AddPlayBonus(PlayReward{93, level1.needExpNum + 40, 400});
  EXPECT_EQ(user.Entity().expNum, level1.needExpNum);  // the excess is lost
  EXPECT_EQ(user.Entity().pointNum, 93);
  EXPECT_EQ(user.Entity().coinNum, 400);
  EXPECT_TRUE(user.IsLevelup());

  user.IncrementLevel();  // level 1 costs nothing
  EXPECT_EQ(user.Entity().levelId, 2);
  EXPECT_EQ(user.Entity().expNum, 0);
  EXPECT_EQ(user.Entity().coinNum, 400);
  EXPECT_EQ(user.GetTotalExpNum(), level1.needExpNum);
  EXPECT_FALSE(user.IsLevelup());

  user.Entity().levelId = 10;
  user.Entity().expNum = 7;
  const auto need = user.GetLevelInfo().needCoinNum;
  user.Entity().coinNum = need - 1;
  user.IncrementLevel();  // short of coins: nothing changes
  EXPECT_EQ(user.Entity().levelId, 10);
  EXPECT_EQ(user.Entity().coinNum, need - 1);
  EXPECT_EQ(user.Entity().expNum, 7);

  // IncrementLevel() checks the coins but not the experience: 55 is less than level 98 asks for,
  // yet the level rises. Callers have to ask IsLevelup() first.
  user.Entity().levelId = 98;
  user.Entity().expNum = 55;
  user.Entity().coinNum = UserLevel::GetLevelInfo(98).needCoinNum + 1;
  user.IncrementLevel();
  EXPECT_EQ(user.Entity().levelId, 99);
  EXPECT_TRUE(user.IsMaxLevel());
  EXPECT_EQ(user.Entity().expNum, 55);  // kept at the top level
  EXPECT_EQ(user.Entity().coinNum, 1);
  EXPECT_EQ(Restart().Entity().levelId, 99);
}

TEST(LevelUp, LevelUpRewards) {
  struct Case {
    int randomId, hearts;
    int expectHearts, expectGems, expectCoins, expectItems;
  };
  // The top-up to 5 comes before the reward, so 2 hearts become 5 and then 15, not 12. Each case
  // also gives one gem.
  const Case cases[] = {
      {0, 2, 15, 1, 0, 0},    // raised to 5, then 10 added
      {0, 8, 18, 1, 0, 0},    // above 5: no top-up
      {1, 5, 5, 1, 0, 1},     // one random item
      {2, 3, 5, 1, 5000, 0},  // 5000 coins
      {3, 1, 5, 1, 0, 0},     // anything else: the gem and the top-up only
      {-1, 4, 5, 1, 0, 0},
  };
  for (const Case& c : cases) {
    ResetProgressionState();
    // Empty text loads as a fresh record, so gems, coins and items start at 0 in each round.
    LocalFileRepository().SaveData("user", "");
    UserModel user;
    user.Entity().heartNum = c.hearts;
    user.AddLevelupBonus(c.randomId);
    const auto& e = Restart().Entity();
    EXPECT_EQ(e.heartNum, c.expectHearts) << c.randomId;
    EXPECT_EQ(e.gemNum, c.expectGems) << c.randomId;
    EXPECT_EQ(e.coinNum, c.expectCoins) << c.randomId;
    // The stocks are summed because the item is drawn at random: the test can only know that one
    // was added, not which.
    EXPECT_EQ(e.plusPointNum + e.plusCoinNum + e.plusExpNum + e.plusTimeNum + e.plusPassNum +
                  e.plusLifeNum + e.minusAnswerNum,
              c.expectItems)
        << c.randomId;
  }
}

}  // namespace
