#pragma once

#include "game/foundation/DateRepository.h"

namespace vexilora {

// A "new local day" test over the "today" key. Reserved; no screen uses it.
class DateModel {
 public:
  // True, storing today's date, when nothing is stored; otherwise true when
  // the local calendar day is later than the stored one (storing nothing).
  // A stored date that does not parse counts as a new day.
  bool IsNewDate() const;
  // Stores the local current date as "yyyy/MM/dd".
  void SetNewDate() const;
  void Clear() const { mRepository.Delete(); }

 private:
  DateRepository mRepository;
};

}  // namespace vexilora
