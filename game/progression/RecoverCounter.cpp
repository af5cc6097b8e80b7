/*
 * Credits hearts from two clocks. ReceiveServerTime compares the stored anchor with the server's
 * time to count hearts due from before this process took over, and from then on a countdown in
 * whole local seconds does the work, checked by CountFrame and CheckLocalRecovery. Each heart
 * change is committed together with a new stored anchor, so the same stretch of time is not
 * credited again at the next start. Until the server's time has arrived no timer starts and no
 * anchor is saved.
 */
#include "game/progression/RecoverCounter.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "game/foundation/DateTimeUtils.h"
#include "game/foundation/RecordTransaction.h"
#include "game/progression/UserModel.h"

namespace vexilora {

namespace {

// Minutes are not split into hours: 899 gives "14:59" and 4500 gives "75:00".
std::string MinutesSeconds(std::int32_t seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
  return buf;
}

}  // namespace

RecoverCounter::RemoteTime RecoverCounter::remoteTime;

std::int32_t RecoverCounter::Now() {
  return static_cast<std::int32_t>(std::floor(engine::Clock::Instance().RealTimeSinceStartup()));
}

std::string RecoverCounter::RemoteTime::GetNowStr() const {
  if (!isInitialized) return "";
  const auto base = DateTimeUtils::Parse(baseRemoteDate);
  // The server's text plus the local seconds since it arrived: 12:00:00 received at second 40
  // reads 12:01:00 at second 100.
  return DateTimeUtils::FormatDateTime(base + std::chrono::seconds(Now() - startLocalTime));
}

void RecoverCounter::Load() {
  if (entity) return;
  entity = std::make_unique<RecoverEntity>(RecordStore::Load<RecoverEntity>(repository, storeName));
}

void RecoverCounter::Save() { RecordStore::Save(repository, storeName, Entity()); }

RecoverEntity& RecoverCounter::Entity() {
  if (!entity) Load();
  return *entity;
}

void RecoverCounter::UpdateDate(const std::string& nowStr) {
  Entity().updatedDate = nowStr;
  Save();
}

void RecoverCounter::InitRemoteTime(const std::string& nowStr) {
  const auto now = DateTimeUtils::Parse(nowStr);  // a bad server text must not become the anchor
  // Later calls keep the first pair, since date and local second are only meaningful together.
  if (!remoteTime.isInitialized) {
    remoteTime.isInitialized = true;
    remoteTime.baseRemoteDate = nowStr;
    remoteTime.startLocalTime = Now();
  }
  // A stored anchor that does not read, or that a wrong clock put on a day
  // after the server's today, would credit no heart for ever: it restarts
  // from now.
  const auto anchor = DateTimeUtils::TryParse(Entity().updatedDate);
  if (!anchor || DateTimeUtils::DaysBetween(*anchor, now) < 0) UpdateDate(nowStr);
}

void RecoverCounter::SaveRemoteTime() {
  // Before the server's time is known GetNowStr is empty, and saving that would wipe the stored
  // anchor.
  if (remoteTime.isInitialized) UpdateDate(remoteTime.GetNowStr());
}

void RecoverCounter::StartTimer(std::int32_t elapsedDeltaTime) {
  if (!remoteTime.isInitialized) return;
  isCounting = true;
  startElapsedDeltaTime = elapsedDeltaTime;
  startTime = Now();
  // Time already served shortens the wait: started at second 1000 with 200 elapsed, it finishes at
  // 1700, and maxFinishTime is 5300.
  finishTime = startTime + COUNT_TIME - elapsedDeltaTime;
  maxFinishTime = finishTime + 3600;
}

std::int32_t RecoverCounter::GetRemainingTime() const {
  const std::int32_t left = finishTime - Now();
  return left < 0 ? 0 : left;
}

std::int32_t RecoverCounter::GetMaxRemainingTime() const {
  const std::int32_t left = maxFinishTime - Now();
  return left < 0 ? 0 : left;
}

std::int32_t RecoverCounter::GetRecoveredHeartNum() const {
  // Counts whole periods since the start, carried time included. Started at 1000 with 200 elapsed,
  // second 2700 gives 1900 / 900 = 2 hearts, and GetElapsedDeltaTime gives the remaining 100.
  return (Now() + startElapsedDeltaTime - startTime) / COUNT_TIME;
}

std::int32_t RecoverCounter::GetElapsedDeltaTime() const {
  return (Now() + startElapsedDeltaTime - startTime) % COUNT_TIME;
}

std::int32_t RecoverCounter::CheckRecoveredHeartNum() const {
  if (remoteTime.isInitialized && GetRemainingTime() == 0) return GetRecoveredHeartNum();
  return 0;
}

// Measures up to the server time received at the start, not up to the present, so seconds spent in
// this process are left to the countdown. An unreadable date on either side counts as no time.
std::int64_t RecoverCounter::RemoteSeconds() {
  const auto updated = DateTimeUtils::TryParse(Entity().updatedDate);
  const auto base = DateTimeUtils::TryParse(remoteTime.baseRemoteDate);
  if (!updated || !base) return 0;
  // A server clock that went back credits nothing rather than a negative time.
  const std::int64_t seconds = DateTimeUtils::SecondsBetween(*updated, *base);
  return seconds < 0 ? 0 : seconds;
}

std::int32_t RecoverCounter::GetRemoteRecoveredHeartNum() {
  // Capped while still 64 bits wide, so a very old anchor cannot overflow the narrower result.
  return static_cast<std::int32_t>(std::min<std::int64_t>(RemoteSeconds() / COUNT_TIME, INT32_MAX));
}

std::int32_t RecoverCounter::GetRemoteElapsedDeltaTime() {
  return static_cast<std::int32_t>(RemoteSeconds() % COUNT_TIME);
}

std::int32_t RecoverCounter::CheckRemoteRecoveredHeartNum() {
  return remoteTime.isInitialized ? GetRemoteRecoveredHeartNum() : 0;
}

std::string RecoverCounter::GetRemainingTimeStr() const {
  if (!remoteTime.isInitialized) return "初期化中";
  return MinutesSeconds(GetRemainingTime());
}

std::string RecoverCounter::GetMaxRemainingTimeTitle() const {
  if (!remoteTime.isInitialized) return "初期化中";
  return MinutesSeconds(GetMaxRemainingTime());
}

bool RecoverCounter::ReceiveServerTime(const std::string& datetimeNow, UserModel& user) {
  if (IsInitialized()) return false;
  InitRemoteTime(datetimeNow);
  bool refreshed = false;
  const std::int32_t n = GetRemoteRecoveredHeartNum();
  if (n > 0) {
    RecordTransaction transaction;
    user.RecoverHearts(n);
    SaveRemoteTime();
    transaction.Commit();
    refreshed = true;
  }
  if (user.ShouldRecover()) StartTimer(GetRemoteElapsedDeltaTime());
  return refreshed;
}

bool RecoverCounter::CheckLocalRecovery(UserModel& user) {
  if (!IsInitialized()) return false;
  const std::int32_t n = CheckRecoveredHeartNum();
  if (n <= 0) return false;
  // Read before StartTimer overwrites the start values it is computed from; 1900 seconds served
  // pay two hearts and carry 100 into the next countdown.
  const std::int32_t carried = GetElapsedDeltaTime();
  FinishTimer();
  {
    RecordTransaction transaction;
    user.RecoverHearts(n);
    SaveRemoteTime();
    transaction.Commit();
  }
  if (user.ShouldRecover()) StartTimer(carried);
  return true;
}

// True on every frame while counting, not just when a heart is gained, because the remaining time
// shown changes too. A finished countdown pays one heart however long ago it ended, so after a
// pause CheckLocalRecovery has to run first to credit several.
bool RecoverCounter::CountFrame(UserModel& user) {
  if (!IsInitialized() || !IsCounting()) return false;
  if (IsFinished()) {
    // Stops the countdown first; it stays stopped if the hearts are now full.
    FinishTimer();
    RecordTransaction transaction;
    user.RecoverHeart();
    SaveRemoteTime();
    transaction.Commit();
    if (user.ShouldRecover()) StartTimer(0);
  }
  return true;
}

bool RecoverCounter::SpendHeartForPlay(UserModel& user, const std::function<void()>& chargeItems) {
  // The heart, the items the play takes and the recovery's start in one commit.
  RecordTransaction transaction;
  user.DecrementHeart();
  if (chargeItems) chargeItems();
  SaveRemoteTime();
  transaction.Commit();
  // The countdown lives in memory, outside the transaction, so it restarts only after the commit;
  // an exception from chargeItems leaves it as it was.
  StartTimer(0);
  return true;
}

bool RecoverCounter::SpendHeartForContinue(UserModel& user) {
  RecordTransaction transaction;
  user.DecrementHeart();
  SaveRemoteTime();
  transaction.Commit();
  // Unlike a play's start, the countdown restarts only if the user is still short of hearts.
  if (user.ShouldRecover()) StartTimer(0);
  return true;
}

void RecoverCounter::Reset() {
  entity.reset();
  startElapsedDeltaTime = 0;
  startTime = 0;
  finishTime = 0;
  maxFinishTime = 0;
  isCounting = false;
  // Clearing the anchor lets the next ReceiveServerTime be taken as the first of a process.
  remoteTime = RemoteTime{};
}

}  // namespace vexilora
