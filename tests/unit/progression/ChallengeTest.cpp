/*
 * Checks the two goal ladders, three daily steps and ten weekly ones, from drawing goals to paying
 * rewards. ChallengeFinish adds a play to the record and tells whether the current goal is met;
 * GetBonus then gives the reward of the step, and ChallengeNext moves on. Goals are drawn at
 * random, so most tests write them straight into the record. Model objects of one kind share that
 * record, which lets a temporary object change what a named one shows.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "game/foundation/FileUtils.h"
#include "game/progression/ChallengeModel.h"
#include "game/progression/ProgressionState.h"
#include "game/progression/UserModel.h"
#include "game/progression/WeekChallengeModel.h"
#include "tests/unit/foundation/TestEnvironment.h"

using namespace vexilora;

namespace {

// Replaces only the goals; the current step and the sums stay as they are.
void SetGoals(ChallengeModel& model, std::vector<ChallengeValue> goals) {
  model.Entity().steps.clear();
  for (auto g : goals) model.Entity().steps.push_back(static_cast<std::int32_t>(g));
}

// A daily play with just coins, points and correct answers.
bool DailyPlay(ChallengeModel& m, int correct, int coins, int points = 0) {
  // The 1 is the number of plays. Combos, excellent answers, experience and the perfect, no-wrong
  // and no-pass counts are zero, so goals that read those make no progress.
  return m.ChallengeFinish(correct, coins, 0, 0, 0, 0, points, 1, 0, 0, 0);
}

// A step's reward as the tables below write it: hearts, gems, coins and the
// number of play items over all kinds.
struct Reward {
  int hearts, gems, coins, items;
};

void ExpectReward(const ItemBonus& bonus, const Reward& expected, int step) {
  // The tables do not fix which kinds of item are given, so only their sum is compared.
  int items = 0;
  for (int i = 0; i < 7; ++i) items += bonus.item.Get(i);
  EXPECT_EQ(bonus.heartNum, expected.hearts) << step;
  EXPECT_EQ(bonus.gemNum, expected.gems) << step;
  EXPECT_EQ(bonus.coinNum, expected.coins) << step;
  EXPECT_EQ(items, expected.items) << step;
}

TEST(Challenge, FreshRecordsAreStoredExactlyAndHaveNoGoal) {
  ChallengeModel daily;
  daily.Save();
  EXPECT_EQ(FileUtils::ReadText(vextest::DataFile("challenge.txt")),
            "{\"sumCorrectCount\":0,\"sumCoinNum\":0,\"sumComboCount\":0,\"sumExcellentCount\":0,"
            "\"sumExpNum\":0,\"sumPointNum\":0,\"sumPlayCount\":0,\"sumPerfectCount\":0,"
            "\"sumNoWrongCount\":0,\"sumNoPassCount\":0,\"lastDigitNumber\":0,\"stepId\":0,"
            "\"steps\":[0,0,0],\"updatedDate\":\"\"}");
  WeekChallengeModel weekly;
  weekly.Save();
  EXPECT_NE(FileUtils::ReadText(vextest::DataFile("weekchallenge.txt"))
                .find("\"steps\":[0,0,0,0,0,0,0,0,0,0]"),
            std::string::npos);
  EXPECT_EQ(daily.CurrentStepTitle(), "");
  EXPECT_FALSE(DailyPlay(daily, 10, 9999, 999));  // goal None never completes
  // The play is still added to the sums although there is no goal to meet.
  EXPECT_EQ(daily.Entity().sumPlayCount, 1);
}

TEST(Challenge, SumGoalOverThreePlaysThenTheNextStepStartsClean) {
  ChallengeModel m;
  SetGoals(m, {ChallengeValue::Sum_3000_Coin, ChallengeValue::Play_7_Correct,
               ChallengeValue::Sum_2_NoPass});
  // The sum runs 1200, 2200, 3100, so only the third play reaches the aim.
  EXPECT_FALSE(DailyPlay(m, 5, 1200));
  EXPECT_EQ(m.CurrentStepTitle(), "合計獲得コイン　1200/3000");
  EXPECT_FALSE(DailyPlay(m, 5, 1000));
  EXPECT_TRUE(DailyPlay(m, 5, 900));  // 3100 ≥ 3000
  EXPECT_EQ(m.Entity().sumCoinNum, 3100);

  UserModel user;
  // Must be fetched before ChallengeNext, because GetBonus goes by the current step.
  const auto reward = m.GetBonus();  // step 0
  EXPECT_EQ(reward.heartNum, 1);
  EXPECT_EQ(reward.coinNum, 500);
  int items = 0;
  for (int i = 0; i < 7; ++i) items += reward.item.Get(i);
  EXPECT_EQ(items, 1);
  user.AddChallengeBonus(reward);
  m.ChallengeNext();
  EXPECT_EQ(user.Entity().coinNum, 500);
  // The one heart of the reward comes on top of the five of a new user.
  EXPECT_EQ(user.Entity().heartNum, 6);
  EXPECT_EQ(m.CurrentStepId(), 1);
  // Sums start again at 0 with each step, so coins from the first cannot count towards a later
  // goal.
  EXPECT_EQ(m.Entity().sumCoinNum, 0);
  EXPECT_EQ(m.Entity().sumPlayCount, 0);
  // The digit set for the new step is one of 0, 2, 4 and 6.
  EXPECT_EQ(m.Entity().lastDigitNumber % 2, 0);
  EXPECT_LE(m.Entity().lastDigitNumber, 6);
  EXPECT_EQ(m.CurrentStepTitle(), "1プレイで7問以上正解");

  // The record is written through.
  ResetProgressionState();
  // With the state in memory reset, step 1 can only come from the stored record.
  EXPECT_EQ(ChallengeModel().CurrentStepId(), 1);
}

TEST(Challenge, LastDigitGoals) {
  ChallengeModel m;
  SetGoals(m, {ChallengeValue::Play_LastDigit_Point, ChallengeValue::None, ChallengeValue::None});
  m.Entity().lastDigitNumber = 4;
  EXPECT_EQ(m.CurrentStepTitle(), "獲得ポイント下一桁を4にしてクリア");
  // 140 ends in 0 and 134 in the wanted 4; only the last digit counts, not the height of the
  // score.
  EXPECT_FALSE(DailyPlay(m, 0, 0, 140));
  EXPECT_TRUE(DailyPlay(m, 0, 0, 134));
  EXPECT_TRUE(m.IsSameLastDigitNumber(24));
  EXPECT_FALSE(m.IsSameLastDigitNumber(25));
}

TEST(Challenge, DailyAndWeeklyComboGoalsReadDifferentCounts) {
  ChallengeModel daily;
  SetGoals(daily, {ChallengeValue::Play_5_Combo, ChallengeValue::None, ChallengeValue::None});
  // Longest run 4, summed combos 9: the daily goal looks at the longest run.
  EXPECT_FALSE(daily.ChallengeFinish(8, 0, 4, 9, 0, 0, 0, 1, 0, 0, 0));
  // The failed play has still added its 9 combos to the sum.
  EXPECT_EQ(daily.Entity().sumComboCount, 9);
  EXPECT_TRUE(daily.ChallengeFinish(8, 0, 5, 5, 0, 0, 0, 1, 0, 0, 0));

  WeekChallengeModel weekly;
  weekly.Entity().steps.assign(10, 0);
  weekly.Entity().steps[0] = static_cast<std::int32_t>(WeekChallengeValue::Play_7_Combo);
  // The weekly call takes no longest run. Its third argument is the summed combos, and that 7
  // meets the goal.
  EXPECT_TRUE(weekly.ChallengeFinish(8, 0, 7, 0, 0, 0, 1, 0, 0, 0));
}

TEST(Challenge, WeeklyLadderGoalsAndRewards) {
  WeekChallengeModel w;
  // The same goal on all ten steps lets one kind of play complete each of them, so the loop below
  // tests rewards and nothing else.
  w.Entity().steps.assign(10, static_cast<std::int32_t>(WeekChallengeValue::Play_9_Correct));
  EXPECT_EQ(w.CurrentStepTitle(), "1プレイで9問以上正解");
  EXPECT_FALSE(w.ChallengeFinish(8, 0, 0, 0, 0, 0, 1, 0, 0, 0));
  const Reward expected[] = {{3, 0, 1000, 3}, {3, 0, 2000, 3}, {3, 0, 2000, 3}, {3, 0, 2000, 3},
                             {3, 1, 3000, 0}, {4, 0, 3000, 4}, {4, 0, 3000, 4}, {5, 0, 5000, 5},
                             {5, 0, 5000, 5}, {10, 2, 10000, 0}};
  for (int step = 0; step < 10; ++step) {
    EXPECT_TRUE(w.ChallengeFinish(9, 0, 0, 0, 0, 0, 1, 0, 0, 0)) << step;
    ExpectReward(w.GetBonus(), expected[step], step);
    w.ChallengeNext();
  }
  // Step 10 is one past the last. It shows the waiting text, pays nothing, and a further
  // ChallengeNext must not count beyond it.
  EXPECT_EQ(w.CurrentStepId(), 10);
  EXPECT_EQ(w.CurrentStepTitle(), "次のチャレンジは来週24:00~");
  EXPECT_EQ(w.GetBonus().coinNum, 0);
  w.ChallengeNext();
  EXPECT_EQ(w.CurrentStepId(), 10);
}

TEST(Challenge, DailyRewardsByStep) {
  ChallengeModel m;
  const Reward expected[] = {{1, 0, 500, 1}, {1, 0, 1000, 1}, {1, 1, 1500, 0}};
  for (int step = 0; step < 3; ++step) {
    // The reward depends on the step alone, so no goal has to be set or met.
    m.Entity().stepId = step;
    ExpectReward(m.GetBonus(), expected[step], step);
  }
}

// Every goal of both ladders at its aim: a play (or the plays of a step) one
// short of it fails, reaching it exactly passes. A play sets only the value
// its goal reads, so a sum kept in the wrong field or an aim off by one shows.
TEST(Challenge, EveryGoalPassesExactlyAtItsAim) {
  struct Case { int goal; int dailyAim; int weeklyAim; };
  const Case cases[] = {{1, 7, 9},       {2, 500, 750},   {3, 5, 7},     {4, 5, 8},      {5, 80, 100},
                        {6, 130, 150},   {7, 50, 100},    {8, 3000, 3000}, {9, 30, 60},  {10, 30, 60},
                        {11, 500, 800},  {12, 1000, 1500}, {13, 15, 30}, {14, 1, 2},     {15, 2, 5},
                        {16, 2, 5}};
  // The argument each goal reads: daily (correct, coins, longest combo,
  // summed combos, excellent, exp, points, plays, perfect, no wrong, no
  // pass); weekly the same without the longest combo.
  const int dailyArg[17] = {0, 0, 1, 2, 4, 5, 6, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10};
  const int weeklyArg[17] = {0, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (const Case& c : cases) {
    SCOPED_TRACE("goal " + std::to_string(c.goal));
    // Goals from 7 on add up over several plays; the lower ones must be met within a single play.
    const bool isSum = c.goal >= 7;
    // Puts the value in the one argument that the goal reads and leaves the others at zero. The
    // temporary model works on the shared record, so d sees the progress.
    auto daily = [&](int value) {
      std::array<std::int32_t, 11> a{};
      a[static_cast<size_t>(dailyArg[c.goal])] = value;
      return ChallengeModel().ChallengeFinish(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]);
    };
    auto weekly = [&](int value) {
      std::array<std::int32_t, 10> a{};
      a[static_cast<size_t>(weeklyArg[c.goal])] = value;
      return WeekChallengeModel().ChallengeFinish(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
    };

    ChallengeModel d;
    // A fresh record drops the sums that the previous goal left behind.
    d.Entity() = ChallengeEntity{};
    d.Entity().steps = {c.goal, 0, 0};
    // For goal 8 this play brings 2999 coins, and the single coin of the next one makes exactly
    // 3000. For goal 1 six right answers fail, and the next play needs all seven by itself.
    EXPECT_FALSE(daily(c.dailyAim - 1)) << "daily";
    if (isSum) {
      // The wide space before the number keeps a longer number that merely ends in the same digits
      // from matching.
      EXPECT_NE(d.CurrentStepTitle().find("　" + std::to_string(c.dailyAim - 1) + "/"), std::string::npos)
          << d.CurrentStepTitle();
      EXPECT_TRUE(daily(1)) << "daily";
    } else {
      EXPECT_TRUE(daily(c.dailyAim)) << "daily";
    }

    WeekChallengeModel w;
    w.Entity() = WeekChallengeEntity{};
    w.Entity().steps.assign(10, 0);
    w.Entity().steps[0] = c.goal;
    // The same two plays against the weekly aims, which are mostly higher, and with the shorter
    // argument list.
    EXPECT_FALSE(weekly(c.weeklyAim - 1)) << "weekly";
    if (isSum) {
      EXPECT_NE(w.CurrentStepTitle().find("　" + std::to_string(c.weeklyAim - 1) + "/"), std::string::npos)
          << w.CurrentStepTitle();
      EXPECT_TRUE(weekly(1)) << "weekly";
    } else {
      EXPECT_TRUE(weekly(c.weeklyAim)) << "weekly";
    }
  }
}

TEST(Challenge, AFinishedDailyLadderIgnoresPlays) {
  ChallengeModel m;
  SetGoals(m, {ChallengeValue::Sum_15_Play, ChallengeValue::Sum_1_Perfect,
               ChallengeValue::Sum_2_NoWrong});
  // The steps are numbered 0 to 2, so 3 means that the ladder is done. Plays must then leave the
  // sums alone.
  m.Entity().stepId = 3;
  EXPECT_EQ(m.CurrentStepTitle(), "次のチャレンジは24:00~");
  EXPECT_FALSE(DailyPlay(m, 10, 500, 100));
  EXPECT_EQ(m.Entity().sumPlayCount, 0);
  EXPECT_EQ(m.Entity().sumCoinNum, 0);
  EXPECT_EQ(m.GetBonus().coinNum, 0);
}

TEST(Challenge, DailyRedrawOnANewServerDay) {
  ChallengeModel m;
  // CanReset is more than a query: when it answers true it also stores the given time as
  // updatedDate. The later calls are therefore measured from the last one that was true.
  EXPECT_TRUE(m.CanReset("2026-12-22 23:50:00"));  // never drawn
  m.ChallengeReset();
  EXPECT_FALSE(m.CanReset("2026-12-22 23:59:00"));
  // Only 15 minutes after the first call, but the calendar day has changed, and that is what
  // counts.
  EXPECT_TRUE(m.CanReset("2026-12-23 00:05:00"));
  EXPECT_EQ(m.Entity().updatedDate, "2026-12-23 00:05:00");
  EXPECT_FALSE(m.CanReset("2026-12-23 18:00:00"));
  EXPECT_THROW(m.CanReset("soon"), std::invalid_argument);
}

TEST(Challenge, WeeklyRedrawFromTheEighthDay) {
  WeekChallengeModel w;
  EXPECT_TRUE(w.CanReset("2026-12-01 23:00:00"));
  EXPECT_FALSE(w.CanReset("2026-12-07 23:59:59"));
  EXPECT_FALSE(w.CanReset("2026-12-08 00:00:00"));  // D + 7
  // Whole dates are compared, not hours: from 23:00 on the 1st to midnight on the 9th is only
  // seven days and one hour, yet the dates are eight apart.
  EXPECT_TRUE(w.CanReset("2026-12-09 00:00:00"));   // D + 8
  EXPECT_EQ(w.Entity().updatedDate, "2026-12-09 00:00:00");
}

TEST(Challenge, DrawnLaddersNeverRepeatAGoalAndDiscardProgress) {
  // The draw is random, so one round could miss a repeated goal by luck.
  for (int round = 0; round < 50; ++round) {
    WeekChallengeModel w;
    // Progress is put in first to show that ChallengeReset clears it.
    w.Entity().stepId = 4;
    w.Entity().sumCoinNum = 77;
    w.ChallengeReset();
    const auto& steps = w.Entity().steps;
    ASSERT_EQ(steps.size(), 10u);
    // A set drops duplicates, so ten entries left means that no goal was drawn twice.
    const std::set<std::int32_t> distinct(steps.begin(), steps.end());
    EXPECT_EQ(distinct.size(), 10u);
    // The lower bound rules out 0, the goal None, which could not be completed and would block the
    // ladder.
    for (auto g : steps) EXPECT_TRUE(g >= 1 && g <= 19);
    EXPECT_EQ(w.Entity().stepId, 0);
    EXPECT_EQ(w.Entity().sumCoinNum, 0);

    ChallengeModel d;
    d.ChallengeReset();
    const std::set<std::int32_t> daily(d.Entity().steps.begin(), d.Entity().steps.end());
    EXPECT_EQ(daily.size(), 3u);
  }
}

TEST(Challenge, ADamagedStepListNeverReadsPastItsEnd) {
  // The record names step 1 but holds a single goal. It is saved before the model is made, so that
  // the model loads it.
  LocalFileRepository().SaveData("challenge", "{\"stepId\":1,\"steps\":[8]}");
  ChallengeModel m;
  EXPECT_EQ(m.CurrentStepTitle(), "");
  // 5000 coins would meet goal 8 at step 0, so a true here would mean that the wrong step was
  // read.
  EXPECT_FALSE(DailyPlay(m, 10, 5000));
}

}  // namespace
