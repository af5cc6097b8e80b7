#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/foundation/LocalFileRepository.h"
#include "game/foundation/UserSecretRepository.h"
#include "game/progression/ItemBonus.h"
#include "game/progression/LevelInfo.h"
#include "game/progression/PendingCreditRecord.h"
#include "game/progression/UserEntity.h"
#include "game/progression/UserLevel.h"
#include "game/progression/UserRepository.h"

namespace vexilora {

// The player's record and wallet. Every instance shares one record, loaded
// once per process; every change is written through at once. Sums saturate at
// the int32 limits instead of wrapping.
class UserModel {
 public:
  static constexpr const char* storeName = "user";
  // The longest nickname the server accepts, in letters.
  static constexpr std::size_t MAX_NAME_LENGTH = 40;
  static constexpr std::size_t MAX_SECRET_LENGTH = 256;

  UserModel() = default;

  // Loading and identity.
  void Load();
  void Save();
  // The shared record (loaded on first use when nobody loaded it yet).
  UserEntity& Entity();
  bool ExistId() const { return !idRepository.GetId().empty(); }
  std::string GetId() const { return idRepository.GetId(); }
  // Stores the id the server issued, and the secret issued with it (none
  // from a server that issues no secrets). The id goes into every request,
  // so only an id as the server issues them is kept (UserRepository::
  // IsServerId); the secret goes into a request header, so it is a token of
  // up to MAX_SECRET_LENGTH of A-Z, a-z, 0-9 and "-", "_", ".", "~", "+",
  // "/", "=". Anything else throws std::invalid_argument and stores nothing.
  void SetId(const std::string& value, const std::string& secret = "") const;
  // The secret issued with the stored id; "" when there is none.
  std::string GetSecret() const;
  bool IsNoName() { return Entity().name.empty(); }
  bool IsNoFavorite() { return Entity().favorite.empty(); }
  void SetName(const std::string& value);
  void SetFavorite(const std::string& value);
  // The server's copy of this player. Values the record cannot hold (a
  // level outside 1 … MAX_USER_LEVEL, negative points, a favourite that is not
  // a member, a nickname over MAX_NAME_LENGTH letters) throw
  // std::invalid_argument and change nothing.
  void Update(const std::string& name, const std::string& favorite, std::int32_t levelId,
              std::int32_t point);
  // Throws as Update does for a copy the record cannot hold.
  static void CheckServerCopy(const std::string& name, const std::string& favorite, std::int32_t levelId,
                              std::int32_t point);

  // Hearts.
  bool IsNoHeart() { return Entity().heartNum <= 0; }
  bool ShouldRecover() { return Entity().heartNum < 5; }
  void IncrementHeart();
  void DecrementHeart();
  void RecoverHeart();
  void RecoverHearts(std::int32_t heartNum);
  void IncrementHearts(std::int32_t num);

  // Gems and coins.
  void IncrementGems(std::int32_t num);
  void DecrementGems(std::int32_t num);
  void IncrementCoins(std::int32_t num);
  void DecrementCoins(std::int32_t num);
  // False, changing nothing, when fewer coins are held.
  bool DecrementCoin(std::int32_t coinNum);

  // Play items (ids of ItemTypes).
  std::int32_t GetItemNum(int itemId);
  void DecrementItem(int itemId);
  void DecrementPlusPoint();
  void DecrementPlusCoin();
  void DecrementPlusExp();
  void DecrementPlusTime();
  void DecrementPlusPass();
  void DecrementPlusLife();
  void DecrementMinusAnswer();
  bool IsNoAd() { return !Entity().noAdDate.empty(); }
  void SetNoAd(const std::string& nowStr);
  // Clears the no-ad item once more than 23 whole hours lie between its
  // taking and now, either way. Throws std::invalid_argument when `nowStr`
  // is not a date-time; a stored date that no longer reads is cleared.
  void UpdateNoAd(const std::string& nowStr);

  // Progress.
  void IncrementPlayCount();
  LevelInfo GetLevelInfo();
  bool IsLevelup();
  bool IsMaxLevel() { return Entity().levelId == UserLevel::MAX_USER_LEVEL; }
  void IncrementLevel();
  // Pays a level-up the server has made from `levelup.fromLevel`: its coins
  // taken, the level raised and the drawn reward added. False, changing
  // nothing, when the record is on another level or the coins no longer pay.
  bool PayLevelup(const PendingLevelup& levelup);
  std::int64_t GetTotalExpNum();
  void ResetHeartGemCoinItems();

  // Rewards.
  template <typename PlayReward>
  void AddPlayBonus(const PlayReward& bonus) {
    AddPlayReward(bonus.pointNum, bonus.expNum, bonus.coinNum);
  }
  void AddLoginBonus(const ItemBonus& bonus) { AddItemBonus(bonus); }
  void AddChallengeBonus(const ItemBonus& bonus) { AddItemBonus(bonus); }
  void AddWeekChallengeBonus(const ItemBonus& bonus) { AddItemBonus(bonus); }
  void AddLevelupBonus(int randomId);

  // Forgets the shared record and the level table (a new process).
  static void Reset();

  UserRepository idRepository;
  UserSecretRepository secretRepository;
  LocalFileRepository repository;
  UserLevel userLevel;
  static inline std::unique_ptr<UserEntity> entity;

 private:
  void AddPlayReward(std::int32_t pointNum, std::int32_t expNum, std::int32_t coinNum);
  void AddItemBonus(const ItemBonus& bonus);
  void AddItems(const PlayItem& item);
  void DecrementStock(std::int32_t& stock);
};

}  // namespace vexilora
