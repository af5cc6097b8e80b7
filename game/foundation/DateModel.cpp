/*
 * Compares the stored date with the local clock by calendar day, not by elapsed hours.
 */
#include "game/foundation/DateModel.h"

#include "game/foundation/DateTimeUtils.h"

namespace vexilora {

bool DateModel::IsNewDate() const {
  const std::string stored = mRepository.Get();
  if (stored.empty()) {
    SetNewDate();
    return true;
  }
  const auto storedDate = DateTimeUtils::TryParse(stored);
  // The unreadable text stays stored, so this keeps answering true until SetNewDate overwrites it.
  if (!storedDate) return true;
  // A clock set back gives a negative count, which is not a new day.
  return DateTimeUtils::DaysBetween(*storedDate, engine::Clock::Instance().LocalNow()) > 0;
}

void DateModel::SetNewDate() const {
  mRepository.Update(DateTimeUtils::FormatDate(engine::Clock::Instance().LocalNow()));
}

}  // namespace vexilora
