/*
 * Moves a challenge record through its steps: Redraw deals the goals, Finish books a play and
 * tests the current goal, and Next moves on with fresh sums. Title and Reward read the step that
 * stepId points at, so the reward of a completed step must be taken before Next. The functions
 * change the record in memory and leave saving to the caller.
 */
#include "game/progression/ChallengeLadder.h"

#include <numeric>

#include "engine/core/Random.h"
#include "game/foundation/DateTimeUtils.h"
#include "game/foundation/SaturatingAdd.h"

namespace vexilora {

namespace {

// The value a "Sum" goal (7 … 16) compares and its title shows.
std::int32_t SumOf(const ChallengeRecord& r, std::int32_t goal) {
  switch (goal) {
    case 7: return r.sumCorrectCount;
    case 8: return r.sumCoinNum;
    case 9: return r.sumComboCount;
    case 10: return r.sumExcellentCount;
    case 11: return r.sumExpNum;
    case 12: return r.sumPointNum;
    case 13: return r.sumPlayCount;
    case 14: return r.sumPerfectCount;
    case 15: return r.sumNoWrongCount;
    case 16: return r.sumNoPassCount;
    default: return 0;
  }
}

// Goals 17 to 19 reuse the coin, experience and point values of goals 2, 5 and 6; the caller
// compares their last digit instead of an aim.
std::int32_t PlayValueOf(const ChallengePlay& p, std::int32_t goal) {
  switch (goal) {
    case 1: return p.correctCount;
    case 2: return p.coinNum;
    case 3: return p.playComboCount;
    case 4: return p.excellentCount;
    case 5: return p.expNum;
    case 6: return p.pointNum;
    case 17: return p.coinNum;
    case 18: return p.expNum;
    case 19: return p.pointNum;
    default: return 0;
  }
}

}  // namespace

std::int32_t ChallengeLadder::CurrentGoal(const ChallengeRecord& record) {
  // The negative test comes before the cast, which would turn -1 into a huge index. A finished
  // ladder has stepId equal to the step count and so gets 0.
  if (record.stepId < 0 || static_cast<size_t>(record.stepId) >= record.steps.size()) return 0;
  return record.steps[static_cast<size_t>(record.stepId)];
}

bool ChallengeLadder::Finish(ChallengeRecord& r, const ChallengeRules& rules,
                             const ChallengePlay& p) {
  if (IsFinished(r, rules)) return false;
  const std::int32_t goal = CurrentGoal(r);
  // The sums grow whatever the current goal is; goals 7 to 16 are the ones that compare them.
  r.sumCorrectCount = SaturatingAdd(r.sumCorrectCount, p.correctCount);
  r.sumCoinNum = SaturatingAdd(r.sumCoinNum, p.coinNum);
  r.sumComboCount = SaturatingAdd(r.sumComboCount, p.sumComboCount);
  r.sumExcellentCount = SaturatingAdd(r.sumExcellentCount, p.excellentCount);
  r.sumExpNum = SaturatingAdd(r.sumExpNum, p.expNum);
  r.sumPointNum = SaturatingAdd(r.sumPointNum, p.pointNum);
  r.sumPlayCount = SaturatingAdd(r.sumPlayCount, p.playCount);
  r.sumPerfectCount = SaturatingAdd(r.sumPerfectCount, p.perfectCount);
  r.sumNoWrongCount = SaturatingAdd(r.sumNoWrongCount, p.noWrongCount);
  r.sumNoPassCount = SaturatingAdd(r.sumNoPassCount, p.noPassCount);
  if (goal >= 1 && goal <= 6) return PlayValueOf(p, goal) >= rules.aims[static_cast<size_t>(goal)];
  // The sum already includes this play: with an aim of 50, a sum of 30 and a play of 25 give 55
  // and meet the goal.
  if (goal >= 7 && goal <= 16) return SumOf(r, goal) >= rules.aims[static_cast<size_t>(goal)];
  // A value of 124 ends in 4 and meets a target digit of 4; its size does not matter.
  if (goal >= 17 && goal <= 19) return PlayValueOf(p, goal) % 10 == r.lastDigitNumber;
  return false;
}

void ChallengeLadder::Next(ChallengeRecord& r, const ChallengeRules& rules) {
  // Capped at stepNum, the value IsFinished reads as done: with 3 steps, 2 becomes 3 and 3 stays
  // 3.
  r.stepId = r.stepId + 1 > rules.stepNum ? rules.stepNum : r.stepId + 1;
  r.ResetSumCount();
  // Range leaves out its upper bound, so the draw of 0 to 3 gives a digit of 0, 2, 4 or 6.
  r.lastDigitNumber = 2 * engine::Random::Shared().Range(0, 4);
}

void ChallengeLadder::Redraw(ChallengeRecord& r, const ChallengeRules& rules) {
  r.ResetSumCount();
  r.stepId = 0;
  std::vector<std::int32_t> goals(GOAL_NUM);
  std::iota(goals.begin(), goals.end(), 1);
  // Fisher–Yates on the shared source: every order equally likely.
  auto& random = engine::Random::Shared();
  for (int i = GOAL_NUM - 1; i > 0; --i) {
    std::swap(goals[static_cast<size_t>(i)], goals[static_cast<size_t>(random.Range(0, i + 1))]);
  }
  // Taking the front of a shuffled list without repeats gives each step a different goal. It needs
  // stepNum to be at most GOAL_NUM.
  r.steps.assign(goals.begin(), goals.begin() + rules.stepNum);
}

bool ChallengeLadder::IsRedrawDue(const ChallengeRecord& r, const ChallengeRules& rules,
                                  const std::string& nowStr) {
  // Parsed before the stored date is looked at, so a bad nowStr throws even when a redraw would be
  // due anyway.
  const auto now = DateTimeUtils::Parse(nowStr);
  const auto updated = DateTimeUtils::TryParse(r.updatedDate);
  if (!updated) return true;
  // With redrawAfterDays 0, a redraw from earlier today gives 0 and is not due, while one from
  // yesterday gives 1 and is.
  const std::int64_t days = DateTimeUtils::DaysBetween(*updated, now);
  // A redraw dated after the server's today was dated by a wrong clock.
  return days < 0 || days > rules.redrawAfterDays;
}

std::string ChallengeLadder::Title(const ChallengeRecord& r, const ChallengeRules& rules) {
  if (IsFinished(r, rules)) return rules.finishedTitle;
  const std::int32_t goal = CurrentGoal(r);
  if (goal < 1 || goal > GOAL_NUM) return "";
  std::string title = rules.titles[static_cast<size_t>(goal)];
  const auto at = title.find("{0}");
  if (at != std::string::npos) {
    // Last-digit goals show their target, sum goals their progress: a sum of 30 fills the first
    // {0} as "30". Goals 1 to 6 would yield 0 here.
    const std::int32_t value = goal >= 17 ? r.lastDigitNumber : SumOf(r, goal);
    title.replace(at, 3, std::to_string(value));
  }
  return title;
}

ItemBonus ChallengeLadder::Reward(const ChallengeRecord& r, const ChallengeRules& rules) {
  ItemBonus bonus;
  // A finished ladder lies past the last reward and gets the default bonus.
  if (r.stepId < 0 || static_cast<size_t>(r.stepId) >= rules.rewards.size()) return bonus;
  const auto& reward = rules.rewards[static_cast<size_t>(r.stepId)];
  bonus.heartNum = reward.heartNum;
  bonus.gemNum = reward.gemNum;
  bonus.coinNum = reward.coinNum;
  // Items are drawn anew on each call, so two calls for one step can differ.
  for (int i = 0; i < reward.randomItems; ++i) bonus.item.AddRandom();
  return bonus;
}

}  // namespace vexilora
