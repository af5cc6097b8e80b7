/*
 * Clears the step sums of a challenge record and turns the record into JSON and back. The writer
 * and the reader name the same keys, so a renamed key must change in both, and values saved under
 * the old name would no longer be found.
 */
#include "game/progression/ChallengeRecord.h"

#include "game/foundation/RecordStore.h"

namespace vexilora {

// The step, goals, target digit and date stay as they are; callers that move or redraw the ladder
// set those themselves.
void ChallengeRecord::ResetSumCount() {
  sumCorrectCount = 0;
  sumCoinNum = 0;
  sumComboCount = 0;
  sumExcellentCount = 0;
  sumExpNum = 0;
  sumPointNum = 0;
  sumPlayCount = 0;
  sumPerfectCount = 0;
  sumNoWrongCount = 0;
  sumNoPassCount = 0;
}

nlohmann::ordered_json ChallengeRecord::ToJson() const {
  // The ordered type keeps insertion order, so the order of these assignments is the stored order.
  nlohmann::ordered_json j;
  j["sumCorrectCount"] = sumCorrectCount;
  j["sumCoinNum"] = sumCoinNum;
  j["sumComboCount"] = sumComboCount;
  j["sumExcellentCount"] = sumExcellentCount;
  j["sumExpNum"] = sumExpNum;
  j["sumPointNum"] = sumPointNum;
  j["sumPlayCount"] = sumPlayCount;
  j["sumPerfectCount"] = sumPerfectCount;
  j["sumNoWrongCount"] = sumNoWrongCount;
  j["sumNoPassCount"] = sumNoPassCount;
  j["lastDigitNumber"] = lastDigitNumber;
  j["stepId"] = stepId;
  j["steps"] = steps;
  j["updatedDate"] = updatedDate;
  return j;
}

void ChallengeRecord::FromJson(const nlohmann::json& j) {
  RecordStore::Read(j, "sumCorrectCount", sumCorrectCount);
  RecordStore::Read(j, "sumCoinNum", sumCoinNum);
  RecordStore::Read(j, "sumComboCount", sumComboCount);
  RecordStore::Read(j, "sumExcellentCount", sumExcellentCount);
  RecordStore::Read(j, "sumExpNum", sumExpNum);
  RecordStore::Read(j, "sumPointNum", sumPointNum);
  RecordStore::Read(j, "sumPlayCount", sumPlayCount);
  RecordStore::Read(j, "sumPerfectCount", sumPerfectCount);
  RecordStore::Read(j, "sumNoWrongCount", sumNoWrongCount);
  RecordStore::Read(j, "sumNoPassCount", sumNoPassCount);
  RecordStore::Read(j, "lastDigitNumber", lastDigitNumber);
  RecordStore::Read(j, "stepId", stepId);
  // The length is not checked against the ladder's step count here; ChallengeLadder::CurrentGoal
  // tests its index against the actual size.
  RecordStore::Read(j, "steps", steps);
  RecordStore::Read(j, "updatedDate", updatedDate);
}

}  // namespace vexilora
