#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/foundation/LocalFileRepository.h"
#include "game/progression/RecoverEntity.h"

namespace vexilora {

class UserModel;

// Heart recovery: one heart every COUNT_TIME seconds up to HEART_NUM. The last
// heart change is anchored to the server's clock (stored as a date-time), and
// while the game runs a countdown on the process's steady clock (the engine
// clock's real time since start, whole seconds) takes over. All state except
// the repository is shared by every instance.
class RecoverCounter {
 public:
  static constexpr int HEART_NUM = 5;
  static constexpr int COUNT_TIME = 900;
  static constexpr const char* storeName = "recover";

  // The server-clock anchor of this process.
  struct RemoteTime {
    bool isInitialized = false;
    std::string baseRemoteDate;
    std::int32_t startLocalTime = 0;

    // The estimate of the server's current time, "yyyy-MM-dd HH:mm:ss"; ""
    // when not initialized.
    std::string GetNowStr() const;
  };

  void Load();
  void Save();
  void UpdateDate(const std::string& nowStr);
  RecoverEntity& Entity();

  // Takes the server's time as the anchor, once per process, and as the
  // stored anchor when that is missing, unreadable or on a later day. Throws
  // std::invalid_argument (changing nothing) when `nowStr` is not a date-time.
  void InitRemoteTime(const std::string& nowStr);
  void Init(const std::string& nowStr) { InitRemoteTime(nowStr); }
  bool IsInitialized() const { return remoteTime.isInitialized; }
  void SaveRemoteTime();

  void StartTimer(std::int32_t elapsedDeltaTime);
  void FinishTimer() { isCounting = false; }
  bool IsCounting() const { return isCounting; }
  bool IsFinished() const { return isCounting && GetRemainingTime() == 0; }
  std::int32_t GetRemainingTime() const;
  std::int32_t GetMaxRemainingTime() const;
  std::int32_t GetRecoveredHeartNum() const;
  std::int32_t GetElapsedDeltaTime() const;
  std::int32_t CheckRecoveredHeartNum() const;
  std::int32_t GetRemoteRecoveredHeartNum();
  std::int32_t GetRemoteElapsedDeltaTime();
  std::int32_t CheckRemoteRecoveredHeartNum();
  // "mm:ss" of the countdown, "初期化中" before the server time is known.
  std::string GetRemainingTimeStr() const;
  std::string GetMaxRemainingTimeTitle() const;

  // The four call patterns of a screen that shows hearts. Each returns true
  // when the heart view needs a refresh.
  //
  // 1. The server's time arrived (once per process): anchor, credit the
  //    hearts due since the stored anchor, start the countdown when short.
  bool ReceiveServerTime(const std::string& datetimeNow, UserModel& user);
  // 2. The screen loads or starts, or the app returns from the background:
  //    credit the hearts the countdown has run past.
  bool CheckLocalRecovery(UserModel& user);
  // 3. Every frame: turn a finished countdown into a heart.
  bool CountFrame(UserModel& user);
  // 4. A heart is spent to start a play: spend, run `chargeItems` (the item
  //    payments), move the anchor and restart a full countdown.
  bool SpendHeartForPlay(UserModel& user, const std::function<void()>& chargeItems = {});
  //    A heart is spent to continue after a lost play.
  bool SpendHeartForContinue(UserModel& user);

  // Forgets all process-wide state.
  static void Reset();

  LocalFileRepository repository;

  static inline std::unique_ptr<RecoverEntity> entity;
  static inline std::int32_t startElapsedDeltaTime = 0;
  static inline std::int32_t startTime = 0;
  static inline std::int32_t finishTime = 0;
  static inline std::int32_t maxFinishTime = 0;
  static inline bool isCounting = false;
  static RemoteTime remoteTime;

  // The steady clock in whole seconds.
  static std::int32_t Now();

 private:
  std::int64_t RemoteSeconds();
};

}  // namespace vexilora
