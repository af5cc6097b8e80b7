/*
 * Checks the rules of a play: points and combos per answer, lives and passes, the items that
 * change them, and the bonus that PlayFinish works out at the end. Most tests run a table of
 * answer patterns or counter values against expected numbers. Counters, level, items and bonus
 * form one session shared by the PlayModel objects, so what a test or a loop round sets stays
 * until it is reset. The last tests cover the item table and the stored item counts.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "game/play/ItemValue.h"
#include "game/play/PlayItem.h"
#include "game/play/PlayModel.h"

using namespace vexilora;

namespace {

// Plays a pattern: 'R' right, 'E' right and excellent, 'W' wrong, 'P' pass.
// Returns the point change of every answer.
std::vector<int> Play(PlayModel& model, const std::string& pattern) {
  std::vector<int> changes;
  for (char c : pattern) {
    switch (c) {
      case 'R': model.Win(false); break;
      case 'E': model.Win(true); break;
      case 'W': model.Lost(); break;
      case 'P': model.Pass(); break;
    }
    // GetPlusPoint tells only the latest change, so it is read after each answer.
    changes.push_back(model.GetPlusPoint());
  }
  return changes;
}

// The order matters: Reset clears the counters but keeps the level, and PlayStart then fills lives
// and passes to the maximum for that level. Selected items survive, so a test that depends on them
// must set them itself.
PlayModel StartedPlay(int level) {
  PlayModel model;
  model.SetPlayLevel(level);
  model.Reset();
  model.PlayStart();
  return model;
}

}  // namespace

TEST(PlayModel, FreshSessionHasThreeLivesAndNothingElse) {
  PlayModel model;
  EXPECT_EQ(model.Entity().lifeNum, 3);
  EXPECT_EQ(model.Entity().pointNum, 0);
  EXPECT_EQ(model.GetPlayLevel(), 0);
  // The ids -1 and 8 lie just outside the eight items and must answer false.
  for (int id = -1; id <= 8; ++id) EXPECT_FALSE(model.IsItemSelected(id)) << id;
  EXPECT_EQ(model.GetBonus(), PlayModel::Bonus{});
}

TEST(PlayModel, PointsPerAnswerByLevelComboAndExcellent) {
  struct Case { int level; std::string pattern; std::vector<int> changes; int total; };
  // The nth right answer in a row earns the level's points plus 2 * (n / 2) in whole numbers, and
  // 5 more if excellent: the tenth at level 0 gives 2 + 10 = 12. A pass leaves the last change as
  // it was, so RPRR lists 6, 6, 6, 8 but totals 6 + 6 + 8 = 20.
  const std::vector<Case> cases = {
      // Level 0: 2, then 4, 4, 6 … the tenth in a row 12.
      {0, "RRRRRRRRRR", {2, 4, 4, 6, 6, 8, 8, 10, 10, 12}, 70},
      {0, "E", {7}, 7},
      {0, "RE", {2, 9}, 11},
      // Ten right at level 3.
      {3, "RRRRRRRRRR", {10, 12, 12, 14, 14, 16, 16, 18, 18, 20}, 150},
      {1, "EEE", {9, 11, 11}, 31},
      {2, "RRWR", {6, 8, -6, 6}, 14},
      {4, "RPRR", {6, 6, 6, 8}, 20},  // a pass keeps the points and breaks the run
      {5, "W", {-10}, 0},
      {6, "RWW", {10, -10, -10}, 0},
  };
  for (const auto& c : cases) {
    PlayModel model = StartedPlay(c.level);
    EXPECT_EQ(Play(model, c.pattern), c.changes) << "level " << c.level << " " << c.pattern;
    EXPECT_EQ(model.Entity().pointNum, c.total) << "level " << c.level << " " << c.pattern;
  }
}

TEST(PlayModel, WrongAnswerAtTheStartStaysAtZero) {
  for (int level = 0; level < 7; ++level) {
    PlayModel model = StartedPlay(level);
    model.Lost();
    EXPECT_EQ(model.Entity().pointNum, 0);
    // The full loss is reported although the total could not drop below zero.
    EXPECT_EQ(model.GetPlusPoint(), -PlayModel::POINT_OF_LEVEL[level]);
  }
}

TEST(PlayModel, CountersFollowTheAnswerPattern) {
  struct Case { std::string pattern; int correct, wrong, excellent, combo, sumCombo, maxCombo, passes; };
  // comboCount is the run at the end and maxComboCount the longest run. sumComboCount adds up the
  // runs of two or more: RRRWRR gives 3 + 2 = 5, while the single right answers of RWRWR give 0
  // with a longest run of 1.
  const std::vector<Case> cases = {
      {"RRRWRR", 5, 1, 0, 2, 5, 3, 0},
      {"RRRRP", 4, 0, 0, 0, 4, 4, 1},
      {"RWRWR", 3, 2, 0, 1, 0, 1, 0},
      {"EREPEE", 5, 0, 4, 2, 5, 3, 1},
      {"", 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    PlayModel model = StartedPlay(0);
    Play(model, c.pattern);
    const auto& e = model.Entity();
    EXPECT_EQ(e.correctCount, c.correct) << c.pattern;
    EXPECT_EQ(e.wrongCount, c.wrong) << c.pattern;
    EXPECT_EQ(e.excellentCount, c.excellent) << c.pattern;
    EXPECT_EQ(e.comboCount, c.combo) << c.pattern;
    EXPECT_EQ(e.sumComboCount, c.sumCombo) << c.pattern;
    EXPECT_EQ(e.maxComboCount, c.maxCombo) << c.pattern;
    EXPECT_EQ(e.passCount, c.passes) << c.pattern;
  }
}

TEST(PlayModel, LivesAndPassesStopAtZeroAndComeBackOnContinue) {
  PlayModel model = StartedPlay(3);
  EXPECT_EQ(model.Entity().passNum, 1);
  // Only one pass is available. The second still counts in passCount, but passNum stops at 0; the
  // fourth wrong answer below does the same with three lives.
  Play(model, "PP");
  EXPECT_EQ(model.Entity().passNum, 0);
  EXPECT_EQ(model.Entity().passCount, 2);
  Play(model, "WWWW");
  EXPECT_EQ(model.Entity().lifeNum, 0);
  EXPECT_EQ(model.Entity().wrongCount, 4);

  // The item raises the level 3 maximum from 1 to 1 + 2 = 3, and Continue refills up to the new
  // maximum.
  model.SetItemSelected(ItemTypes::PlusPass, true);
  model.Continue();
  EXPECT_EQ(model.Entity().passNum, 3);
  EXPECT_EQ(model.Entity().lifeNum, 3);
  EXPECT_EQ(model.Entity().wrongCount, 4);  // nothing else changes
}

TEST(PlayModel, MaxPassesAndLivesByLevelAndItems) {
  const int passes[7] = {3, 3, 2, 1, 2, 1, 1};
  PlayModel model;
  for (int level = 0; level < 7; ++level) {
    model.SetPlayLevel(level);
    // Needed in each round, because the item selected at the end of the previous one is still on.
    model.SetItemSelected(ItemTypes::PlusPass, false);
    EXPECT_EQ(model.GetMaxPassNum(), passes[level]);
    model.SetItemSelected(ItemTypes::PlusPass, true);
    EXPECT_EQ(model.GetMaxPassNum(), passes[level] + 2);
  }
  EXPECT_EQ(model.GetMaxLifeNum(), 3);
  model.SetItemSelected(ItemTypes::PlusLife, true);
  EXPECT_EQ(model.GetMaxLifeNum(), 5);
  // PlayStart is what turns the raised maximum into actual lives.
  model.PlayStart();
  EXPECT_EQ(model.Entity().lifeNum, 5);
}

TEST(PlayModel, ItemFlagsIgnoreUnknownIdsAndResetItemsKeepsNoAd) {
  PlayModel model;
  model.SetItemSelected(8, true);
  model.SetItemSelected(-1, true);
  for (int id = 0; id < 8; ++id) EXPECT_FALSE(model.IsItemSelected(id));
  EXPECT_FALSE(model.IsItemSelected(8));
  for (int id = 0; id < 8; ++id) model.SetItemSelected(id, true);
  // The static flags must follow the selection, as they can be read without a model object.
  EXPECT_TRUE(PlayModel::isPlusTime);
  EXPECT_TRUE(PlayModel::isMinusAnswer);
  model.ResetItems();
  // Stops at 6 because id 7 is NoAD, the one item that ResetItems keeps.
  for (int id = 0; id < 7; ++id) EXPECT_FALSE(model.IsItemSelected(id));
  EXPECT_TRUE(model.IsItemSelected(ItemTypes::NoAD));
}

TEST(PlayModel, ResetClearsCountersAndBonusButKeepsLevelItemsAndRate) {
  PlayModel model = StartedPlay(2);
  model.SetItemSelected(ItemTypes::PlusCoin, true);
  Play(model, "RRWP");
  model.PlayFinish(9);
  model.Reset();
  EXPECT_EQ(model.Entity(), (PlayEntity{}));
  EXPECT_EQ(model.GetBonus(), PlayModel::Bonus{});
  EXPECT_EQ(model.GetPlayLevel(), 2);
  EXPECT_TRUE(model.IsItemSelected(ItemTypes::PlusCoin));
  // The rate 9 comes from the user level given to PlayFinish; Reset leaves it in place.
  EXPECT_EQ(model.GetPointUpRate(), 9);
}

TEST(PlayModel, SessionIsSharedBetweenObjectsButTheLastChangeIsNot) {
  PlayModel quizScreen = StartedPlay(0);
  quizScreen.Win(false);
  PlayModel resultsScreen;
  EXPECT_EQ(resultsScreen.Entity().pointNum, 2);
  // The points come from the shared session, but the last change belongs to the object that made
  // it, so a new object reports 0.
  EXPECT_EQ(resultsScreen.GetPlusPoint(), 0);
}

TEST(PlayModel, PerfectPlayAtLevelThreeIsDoubledAtTheEnd) {
  PlayModel model = StartedPlay(3);
  Play(model, "RRRRRRRRRR");
  model.PlayFinish(1);
  EXPECT_EQ(model.GetPointUpRate(), 0);
  EXPECT_EQ(model.Entity().bonusBasePoint, 150);
  // Ten right answers double the 150 points. bonusBasePoint keeps the value before doubling, and
  // experience is two thirds of that base: 150 * 2 / 3 = 100.
  EXPECT_EQ(model.Entity().pointNum, 300);
  EXPECT_EQ(model.GetBonus().pointNum, 300);
  EXPECT_EQ(model.GetBonus().expNum, 100);
  EXPECT_EQ(model.GetCorrectRate(), 100);
  // Coins are the undoubled base plus the correct rate, 150 + 100 = 250, times a random factor
  // from 2 to 3.
  EXPECT_GE(model.GetBonus().coinNum, 2 * 250);
  EXPECT_LE(model.GetBonus().coinNum, 3 * 250);
}

TEST(PlayModel, WorkedExampleLevelOneUserFivePlusPoint) {
  // 8 right answers that scored 60 points, set on the counters directly.
  for (std::uint32_t seed : {1u, 2u, 3u, 99u}) {
    // Only the coins depend on chance, so the other results must be the same for each seed.
    engine::Random::Shared().Seed(seed);
    PlayModel model = StartedPlay(1);
    model.SetItemSelected(ItemTypes::PlusPoint, true);
    model.Entity().correctCount = 8;
    model.Entity().pointNum = 60;
    model.PlayFinish(5);
    // User level 5 gives 5 and PlusPoint 50, so the 60 points become 60 * 1.55 = 93. Experience is
    // 93 * 2 / 3 = 62, and the coins lie between 2 and 3 times 93 + 80 = 173.
    EXPECT_EQ(model.GetPointUpRate(), 55);
    EXPECT_EQ(model.Entity().bonusBasePoint, 93);
    EXPECT_EQ(model.Entity().pointNum, 93);
    EXPECT_EQ(model.GetBonus().pointNum, 93);
    EXPECT_EQ(model.GetBonus().expNum, 62);
    EXPECT_EQ(model.GetCorrectRate(), 80);
    EXPECT_GE(model.GetBonus().coinNum, 346);
    EXPECT_LE(model.GetBonus().coinNum, 519);
  }
}

TEST(PlayModel, PointUpRateAndDoublingItems) {
  struct Case { int userLevel; bool plusPoint, plusExp, plusCoin; int rate, base, exp; int coinMin, coinMax; };
  // 40 points, 5 right (rate 50).
  const std::vector<Case> cases = {
      {1, false, false, false, 0, 40, 26, 180, 270},
      {2, false, false, false, 2, 40, 26, 180, 270},
      {0, true, false, false, 50, 60, 40, 220, 330},
      {10, true, true, true, 60, 64, 84, 2 * 228, 2 * 342},
      // A level above the top one adds no more than the top level.
      {99, false, false, false, 99, 79, 52, 258, 387},
      {std::numeric_limits<int>::max(), false, false, false, 99, 79, 52, 258, 387},
  };
  for (const auto& c : cases) {
    PlayModel model = StartedPlay(0);
    // Items outlast a play, so those of the previous row are cleared first.
    model.ResetItems();
    model.SetItemSelected(ItemTypes::PlusPoint, c.plusPoint);
    model.SetItemSelected(ItemTypes::PlusExp, c.plusExp);
    model.SetItemSelected(ItemTypes::PlusCoin, c.plusCoin);
    model.Entity().correctCount = 5;
    model.Entity().pointNum = 40;
    model.PlayFinish(c.userLevel);
    EXPECT_EQ(model.GetPointUpRate(), c.rate) << c.userLevel;
    EXPECT_EQ(model.Entity().pointNum, c.base) << c.userLevel;
    EXPECT_EQ(model.GetBonus().expNum, c.exp) << c.userLevel;
    EXPECT_GE(model.GetBonus().coinNum, c.coinMin) << c.userLevel;
    EXPECT_LE(model.GetBonus().coinNum, c.coinMax) << c.userLevel;
  }
}

TEST(PlayModel, CoinFactorCoversTwoToThree) {
  // Over many plays the coins of a 100-point base (rate 0) spread over the
  // whole of 200 … 300.
  int low = 1 << 30, high = 0;
  for (int i = 0; i < 2000; ++i) {
    PlayModel model = StartedPlay(0);
    model.Entity().pointNum = 100;
    model.PlayFinish(1);
    low = std::min(low, model.GetBonus().coinNum);
    high = std::max(high, model.GetBonus().coinNum);
  }
  // A margin of 2 at each end keeps the test from depending on an exact hit of 200 or 300, while
  // 2000 plays make a miss of the whole margin very unlikely.
  EXPECT_GE(low, 200);
  EXPECT_LE(low, 202);
  EXPECT_LE(high, 300);
  EXPECT_GE(high, 298);
}

TEST(ItemValue, TableOfNamesPricesAndDescriptions) {
  EXPECT_EQ(ItemValue::Name(ItemTypes::MinusAnswer), "MinusAnswer");
  EXPECT_EQ(ItemValue::names[7], "NoAD");
  // The prices stand in the order of the item ids, so a changed order would charge the wrong
  // price.
  EXPECT_EQ(ItemValue::needCoinNum, (std::array<int, 8>{500, 500, 500, 500, 1000, 1500, 1500, 1}));
  EXPECT_EQ(ItemValue::Description(ItemTypes::PlusPoint), "獲得ポイント50%アップ");
  EXPECT_EQ(ItemValue::Description(ItemTypes::PlusPass), "パスの使用回数をプラス２");
  EXPECT_EQ(ItemValue::Description(ItemTypes::NoAD), "24時間広告が非表示になります");
}

TEST(PlayItem, AddRandomCoversTheSevenCountsAndResetClears) {
  PlayItem item;
  for (int i = 0; i < 700; ++i) item.AddRandom();
  int total = 0;
  for (int id = 0; id < 7; ++id) {
    // 700 draws over seven kinds average 100 each, so a bound of 50 leaves ample room for chance
    // but still catches a kind that is left out.
    EXPECT_GT(item.Get(id), 50) << id;
    total += item.Get(id);
  }
  EXPECT_EQ(total, 700);
  item.Reset();
  EXPECT_EQ(item, PlayItem{});
}

TEST(PlayItem, JsonInFieldOrderAndLenientRead) {
  PlayItem item;
  item.plusPointNum = 1;
  item.minusAnswerNum = 7;
  // ordered_json keeps the order in which the fields are written; plain json would sort them by
  // name.
  EXPECT_EQ(nlohmann::ordered_json(item).dump(),
            R"({"plusPointNum":1,"plusCoinNum":0,"plusExpNum":0,"plusTimeNum":0,)"
            R"("plusPassNum":0,"plusLifeNum":0,"minusAnswerNum":7})");
  // An unknown key is ignored and a missing one leaves its count at 0, but a value of the wrong
  // type, as below, still throws.
  const auto read = nlohmann::json::parse(R"({"plusLifeNum":2,"future":1})").get<PlayItem>();
  EXPECT_EQ(read.plusLifeNum, 2);
  EXPECT_EQ(read.plusPointNum, 0);
  EXPECT_THROW(nlohmann::json::parse(R"({"plusLifeNum":"2"})").get<PlayItem>(),
               nlohmann::json::exception);
}
