/*
 * Turns pending votes and level-ups into credits on the user record and the challenge ladders.
 * CreditVote and PayLevelup look at the pending record first and return empty-handed when it is
 * gone, so a repeated call pays nothing. ApplyServerCopy goes through the same two functions, or
 * drops what the server did not take, before it hands the copy to the user record.
 */
#include "game/progression/CreditSettlement.h"

#include "game/foundation/RecordTransaction.h"
#include "game/play/PlayModel.h"
#include "game/progression/ChallengeModel.h"
#include "game/progression/PendingCreditModel.h"
#include "game/progression/UserModel.h"
#include "game/progression/WeekChallengeModel.h"

namespace vexilora {

namespace {

// The step id and the bonus are read before ChallengeNext moves the ladder on, so both belong to
// the step just finished.
template <typename Model>
CreditSettlement::Credited PayStep(Model& model, bool finished, UserModel& user) {
  CreditSettlement::Credited credit{true, finished, model.CurrentStepId()};
  if (finished) {
    user.AddChallengeBonus(model.GetBonus());
    model.ChallengeNext();
  }
  return credit;
}

}  // namespace

CreditSettlement::Credited CreditSettlement::CreditVote(const PendingVote& vote, bool withPoints) {
  PendingCreditModel pending;
  const auto& stored = pending.Entity().vote;
  if (!stored || stored->voteId != vote.voteId) return {};
  RecordTransaction transaction;
  UserModel user;
  // Without points, coins and experience are still added: the server's copy carries points but
  // neither of those. The challenge below gets the full pointNum either way.
  user.AddPlayBonus(PlayBonus{withPoints ? vote.pointNum : 0, vote.expNum, vote.coinNum});
  const std::int32_t perfect = vote.correctCount == PlayModel::QUIZ_STEP_NUM ? 1 : 0;
  const std::int32_t noWrong = vote.wrongCount <= 0 ? 1 : 0;
  const std::int32_t noPass = vote.passCount <= 0 ? 1 : 0;
  Credited credit;
  if (vote.isWeek) {
    WeekChallengeModel model;
    const bool finished = model.ChallengeFinish(vote.correctCount, vote.coinNum, vote.sumComboCount,
                                                vote.excellentCount, vote.expNum, vote.pointNum, 1, perfect,
                                                noWrong, noPass);
    credit = PayStep(model, finished, user);
  } else {
    // The daily ladder also takes the best combo of the play, for its single-play goals; the
    // weekly one takes just the sum.
    ChallengeModel model;
    const bool finished = model.ChallengeFinish(vote.correctCount, vote.coinNum, vote.maxComboCount,
                                                vote.sumComboCount, vote.excellentCount, vote.expNum,
                                                vote.pointNum, 1, perfect, noWrong, noPass);
    credit = PayStep(model, finished, user);
  }
  pending.ClearVote();
  transaction.Commit();
  return credit;
}

std::optional<int> CreditSettlement::PayLevelup() {
  PendingCreditModel pending;
  // A copy, so bonusId can still be read after ClearLevelup.
  const auto levelup = pending.Entity().levelup;
  if (!levelup) return std::nullopt;
  RecordTransaction transaction;
  const bool paid = UserModel().PayLevelup(*levelup);
  // Cleared even when nothing was paid, so a refused level-up is not tried again.
  pending.ClearLevelup();
  transaction.Commit();
  if (!paid) return std::nullopt;
  return levelup->bonusId;
}

void CreditSettlement::ApplyServerCopy(UserModel& user, const std::string& name, const std::string& favorite,
                                       std::int32_t levelId, std::int32_t point, const std::string& lastVoteId) {
  // Runs first, so a bad copy throws before a vote or level-up is settled.
  UserModel::CheckServerCopy(name, favorite, levelId, point);
  RecordTransaction transaction;
  PendingCreditModel pending;
  // In the order they were asked: a level-up follows the vote that filled the gauge.
  if (const auto vote = pending.Entity().vote; vote && !PendingCreditModel::voteInFlight) {
    // The copy's points hold the vote's already.
    if (!lastVoteId.empty() && vote->voteId == lastVoteId) {
      CreditVote(*vote, false);
    } else {
      pending.ClearVote();
    }
  }
  if (const auto levelup = pending.Entity().levelup; levelup && !PendingCreditModel::levelupInFlight) {
    // For a level-up from 4, a server level of 5 pays it; a server level of 4 drops it.
    if (levelId > levelup->fromLevel) {
      PayLevelup();
    } else {
      pending.ClearLevelup();
    }
  }
  user.Update(name, favorite, levelId, point);
  transaction.Commit();
}

}  // namespace vexilora
