#pragma once

#include <memory>

#include "game/foundation/LocalFileRepository.h"
#include "game/progression/PendingCreditRecord.h"

namespace vexilora {

// What the server has been asked for and the game has not yet credited: a
// play's vote and a level-up. Each is saved before its request goes out and
// cleared in the same commit that credits it (or once the server has said
// no), so that a stop at any moment neither loses nor doubles it: the answer,
// or the next start, settles what is still here. Every instance shares one
// record, loaded once per process.
class PendingCreditModel {
 public:
  static constexpr const char* storeName = "pending_credit";

  void Load();
  void Save();
  PendingCreditEntity& Entity();

  void SetVote(const PendingVote& vote);
  void ClearVote();
  void SetLevelup(const PendingLevelup& levelup);
  void ClearLevelup();

  // A vote id no other play shares: 32 random hexadecimal digits.
  static std::string NewVoteId();

  // Forgets the shared record and the requests in flight (a new process).
  static void Reset();

  // Whether this process has a request of that kind on its way, whose own
  // answer settles it (the next start's settling waits for it).
  static inline bool voteInFlight = false;
  static inline bool levelupInFlight = false;

  LocalFileRepository repository;
  static inline std::unique_ptr<PendingCreditEntity> entity;
};

}  // namespace vexilora
