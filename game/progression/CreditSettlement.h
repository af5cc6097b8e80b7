#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/progression/PendingCreditRecord.h"

namespace vexilora {

class UserModel;

// Credits what the server took for the player, each time in one commit with
// the clearing of its pending record, so that nothing is credited twice or
// lost whenever the game stops: on the server's answer, or from the server's
// copy of the player at the next start.
class CreditSettlement {
 public:
  struct Credited {
    bool credited = false;      // false: the vote was no longer pending
    bool stepFinished = false;  // the play finished a challenge step, paid here
    int stepId = 0;             // the step finished
  };

  // A counted vote: the play's reward (its points unless the server's copy
  // already holds them) and counters, the challenge step it finishes paid and
  // advanced, the pending vote cleared. Nothing unless `vote` is the one
  // pending.
  static Credited CreditVote(const PendingVote& vote, bool withPoints);
  // The level-up the server has made: paid (coins, level, the reward drawn
  // for it) and cleared. The reward's id when the level rose.
  static std::optional<int> PayLevelup();

  // The server's copy of the player (get_user.py), taken with what it tells
  // of requests a stop cut short: a pending vote whose id is the last one the
  // server counted for the player is credited, any other dropped; a pending
  // level-up is paid when the server's level is past the one it raised, else
  // dropped. Requests of this process still on their way are left to their
  // answers. Throws std::invalid_argument, changing nothing, as
  // UserModel::Update does.
  static void ApplyServerCopy(UserModel& user, const std::string& name, const std::string& favorite,
                              std::int32_t levelId, std::int32_t point, const std::string& lastVoteId);
};

}  // namespace vexilora
