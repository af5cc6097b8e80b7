/*
 * Runs the static Reset of each progression model in turn; a model with process-wide state has to
 * be listed here, or its old values would outlive the reset.
 */
#include "game/progression/ProgressionState.h"

#include "game/progression/ChallengeModel.h"
#include "game/progression/DailyHeartGiftModel.h"
#include "game/progression/LoginBonusModel.h"
#include "game/progression/PendingCreditModel.h"
#include "game/progression/RecoverCounter.h"
#include "game/progression/UserModel.h"
#include "game/progression/WeekChallengeModel.h"

namespace vexilora {

void ResetProgressionState() {
  UserModel::Reset();
  RecoverCounter::Reset();
  LoginBonusModel::Reset();
  DailyHeartGiftModel::Reset();
  ChallengeModel::Reset();
  WeekChallengeModel::Reset();
  PendingCreditModel::Reset();
}

}  // namespace vexilora
