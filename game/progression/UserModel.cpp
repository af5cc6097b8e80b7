/*
 * Reads and changes the player's record and wallet, which is one object in memory shared by all
 * instances. Public changes get it through Entity(), which loads it on first use, alter its fields
 * and then write the whole record back with Save(). The user id and its secret are kept apart from
 * that record, in stores of their own. A level-up runs from PayLevelup() through IncrementLevel()
 * to AddLevelupBonus(), while GetLevelInfo() supplies the experience and coins that the current
 * level asks for.
 */
#include "game/progression/UserModel.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "game/foundation/AppSettings.h"
#include "game/foundation/DateTimeUtils.h"
#include "game/foundation/RecordStore.h"
#include "game/foundation/SaturatingAdd.h"

namespace vexilora {

void UserModel::Load() {
  // Once the shared record exists the store is not read again, so a second instance calling Load()
  // keeps the changes held in memory.
  if (entity) return;
  UserLevel::Init();
  entity = std::make_unique<UserEntity>(RecordStore::Load<UserEntity>(repository, storeName));
}

// Going through Entity() means that a save before any load first reads the stored record, instead
// of overwriting it with defaults.
void UserModel::Save() { RecordStore::Save(repository, storeName, Entity()); }

UserEntity& UserModel::Entity() {
  if (!entity) Load();
  return *entity;
}

// Frees the shared record, so references obtained from Entity() must not be used afterwards. The
// next Entity() call loads both the record and the level table again.
void UserModel::Reset() {
  entity.reset();
  UserLevel::Reset();
}

void UserModel::SetId(const std::string& value, const std::string& secret) const {
  // Explicit ASCII ranges keep the test independent of the locale, and shut out spaces and line
  // breaks, which would break a request header.
  const auto secretChar = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~' || c == '+' || c == '/' || c == '=';
  };
  if (!UserRepository::IsServerId(value)) throw std::invalid_argument("the user id is not a server id");
  // An empty secret passes, since all_of is true for an empty range. Both checks come before the
  // first write, so a refused pair leaves the stored one as it was.
  if (secret.size() > MAX_SECRET_LENGTH || !std::all_of(secret.begin(), secret.end(), secretChar))
    throw std::invalid_argument("the user secret is not a plain token");
  // The secret's record holds the id and its secret (none from a server that
  // issues none) in one atomic save: once it is written the player is kept,
  // whenever the game stops. "user_id", which older versions read, is saved
  // after it and taken back from it when it is lost (UserRepository::GetId).
  secretRepository.Set(value, secret);
  idRepository.SetId(value);
}

std::string UserModel::GetSecret() const {
  const auto record = secretRepository.Get();
  // The secret counts only for the id it was issued with; if the stored id is a different one, the
  // answer is empty.
  return record.userId == GetId() ? record.secret : "";
}

void UserModel::SetName(const std::string& value) {
  Entity().name = value;
  Save();
}

void UserModel::SetFavorite(const std::string& value) {
  Entity().favorite = value;
  Save();
}

void UserModel::CheckServerCopy(const std::string& name, const std::string& favorite, std::int32_t levelId,
                                std::int32_t point) {
  const auto& members = AppSettings::kMemberNames;
  if (levelId < 1 || levelId > UserLevel::MAX_USER_LEVEL)
    throw std::invalid_argument("level " + std::to_string(levelId) + " is outside 1 … " +
                                std::to_string(UserLevel::MAX_USER_LEVEL));
  if (point < 0) throw std::invalid_argument("negative points " + std::to_string(point));
  // An empty favourite is accepted, as it stands for a player who has not chosen one yet.
  if (!favorite.empty() && std::find(members.begin(), members.end(), favorite) == members.end())
    throw std::invalid_argument("the favourite is not a member");
  // The limit counts letters, not bytes: 40 kana take 120 bytes in UTF-8 and still pass.
  if (engine::utf8::Length(name) > MAX_NAME_LENGTH)
    throw std::invalid_argument("a nickname of " + std::to_string(name.size()) + " bytes is too long");
}

void UserModel::Update(const std::string& name, const std::string& favorite,
                       std::int32_t levelId, std::int32_t point) {
  // Checked before the first assignment, so a throw cannot leave the record half updated.
  CheckServerCopy(name, favorite, levelId, point);
  auto& e = Entity();
  e.name = name;
  e.favorite = favorite;
  e.levelId = levelId;
  e.pointNum = point;
  Save();
}

bool UserModel::PayLevelup(const PendingLevelup& levelup) {
  const std::int32_t before = Entity().levelId;
  // Keeps a level-up from being paid twice: after paying one from level 5 the record is on level
  // 6, and the same levelup no longer matches.
  if (before != levelup.fromLevel) return false;
  IncrementLevel();
  // IncrementLevel() returns nothing, so comparing the level tells whether it was raised.
  if (Entity().levelId == before) {
    // The coins no longer pay for the level: no level, so no reward.
    engine::Log::Warn("level-up: made by the server, but the coins held do not pay for level {}", before + 1);
    return false;
  }
  AddLevelupBonus(levelup.bonusId);
  return true;
}

void UserModel::IncrementHeart() {
  Entity().heartNum = SaturatingAdd(Entity().heartNum, 1);
  Save();
}

void UserModel::DecrementHeart() {
  Entity().heartNum = SaturatingAdd(Entity().heartNum, -1);
  Save();
}

// Recovery stops at 5 hearts, but a larger number gained from rewards is left alone.
void UserModel::RecoverHeart() {
  if (Entity().heartNum <= 4) Entity().heartNum += 1;
  Save();
}

void UserModel::RecoverHearts(std::int32_t heartNum) {
  auto& e = Entity();
  // Without this return, the min below would cut 8 hearts down to 5. Under the limit, 3 hearts
  // plus 4 recovered give 5.
  if (e.heartNum >= 5) return;
  e.heartNum = std::min<std::int32_t>(5, SaturatingAdd(e.heartNum, heartNum));
  Save();
}

void UserModel::IncrementHearts(std::int32_t num) {
  Entity().heartNum = SaturatingAdd(Entity().heartNum, num);
  Save();
}

void UserModel::IncrementGems(std::int32_t num) {
  Entity().gemNum = SaturatingAdd(Entity().gemNum, num);
  Save();
}

void UserModel::DecrementGems(std::int32_t num) {
  // Widened before the sign changes, because negating the lowest int32 would overflow.
  Entity().gemNum = SaturatingAdd(Entity().gemNum, -static_cast<std::int64_t>(num));
  Save();
}

void UserModel::IncrementCoins(std::int32_t num) {
  Entity().coinNum = SaturatingAdd(Entity().coinNum, num);
  Save();
}

void UserModel::DecrementCoins(std::int32_t num) {
  Entity().coinNum = SaturatingAdd(Entity().coinNum, -static_cast<std::int64_t>(num));
  Save();
}

bool UserModel::DecrementCoin(std::int32_t coinNum) {
  auto& e = Entity();
  // Paying the exact amount is allowed: 500 coins out of 500 leave 0.
  if (coinNum > e.coinNum) return false;
  e.coinNum = SaturatingAdd(e.coinNum, -static_cast<std::int64_t>(coinNum));
  Save();
  return true;
}

std::int32_t UserModel::GetItemNum(int itemId) {
  const auto& e = Entity();
  switch (itemId) {
    case 0: return e.plusPointNum;
    case 1: return e.plusCoinNum;
    case 2: return e.plusExpNum;
    case 3: return e.plusTimeNum;
    case 4: return e.plusPassNum;
    case 5: return e.plusLifeNum;
    case 6: return e.minusAnswerNum;
    // The no-ad item has no count, so a stored date reads as 1 and an empty one as 0.
    case 7: return e.noAdDate.empty() ? 0 : 1;
    default: return 0;
  }
}

void UserModel::DecrementItem(int itemId) {
  switch (itemId) {
    case 0: DecrementPlusPoint(); break;
    case 1: DecrementPlusCoin(); break;
    case 2: DecrementPlusExp(); break;
    case 3: DecrementPlusTime(); break;
    case 4: DecrementPlusPass(); break;
    case 5: DecrementPlusLife(); break;
    case 6: DecrementMinusAnswer(); break;
    // Item 7 ends up here too: it has no stock to lower and ends when its date is cleared.
    default: break;
  }
}

// `stock` must refer to a field of the shared record, since that record is what Save() writes. An
// empty stock stays at 0.
void UserModel::DecrementStock(std::int32_t& stock) {
  stock = std::max<std::int32_t>(0, SaturatingAdd(stock, -1));
  Save();
}

void UserModel::DecrementPlusPoint() { DecrementStock(Entity().plusPointNum); }
void UserModel::DecrementPlusCoin() { DecrementStock(Entity().plusCoinNum); }
void UserModel::DecrementPlusExp() { DecrementStock(Entity().plusExpNum); }
void UserModel::DecrementPlusTime() { DecrementStock(Entity().plusTimeNum); }
void UserModel::DecrementPlusPass() { DecrementStock(Entity().plusPassNum); }
void UserModel::DecrementPlusLife() { DecrementStock(Entity().plusLifeNum); }
void UserModel::DecrementMinusAnswer() { DecrementStock(Entity().minusAnswerNum); }

void UserModel::SetNoAd(const std::string& nowStr) {
  Entity().noAdDate = nowStr;
  Save();
}

void UserModel::UpdateNoAd(const std::string& nowStr) {
  const std::string taken = Entity().noAdDate;
  if (taken.empty()) return;
  // Parsed before the stored date is judged, so a bad `nowStr` throws while the item is still
  // untouched.
  const auto now = DateTimeUtils::Parse(nowStr);
  const auto takenAt = DateTimeUtils::TryParse(taken);
  if (!takenAt) {
    engine::Log::Error("UserModel: no-ad date \"{}\" does not read; the item is cleared", taken);
    SetNoAd("");
    return;
  }
  // Taken more than its life after now, the date came from a wrong clock.
  const std::int64_t hours = DateTimeUtils::HoursBetween(*takenAt, now);
  // Taken at 10:00, the item still holds at 9:59 the next day (23 whole hours) and is cleared at
  // 10:00 (24).
  if (hours > 23 || hours < -23) SetNoAd("");
}

void UserModel::IncrementPlayCount() {
  Entity().playCount = SaturatingAdd(Entity().playCount, 1);
  Save();
}

LevelInfo UserModel::GetLevelInfo() {
  auto& e = Entity();
  // Load() fills the table only when it also loads the record, so this covers a table that was
  // emptied on its own.
  UserLevel::Init();
  return UserLevel::GetLevelInfo(e.levelId);
}

// AddPlayReward() caps experience at exactly the needed amount, so equality has to count as ready.
bool UserModel::IsLevelup() { return Entity().expNum >= GetLevelInfo().needExpNum; }

void UserModel::IncrementLevel() {
  auto& e = Entity();
  // Read before the level goes up, because the price is in the row of the level being left.
  const std::int32_t needCoinNum = GetLevelInfo().needCoinNum;
  if (e.coinNum < needCoinNum) return;
  e.coinNum -= needCoinNum;
  e.levelId += 1;
  // Going from 97 to 98 restarts experience at 0, while reaching 99 keeps it, as no further level
  // follows.
  if (e.levelId > UserLevel::MAX_USER_LEVEL - 1) {
    e.levelId = UserLevel::MAX_USER_LEVEL;
  } else {
    e.expNum = 0;
  }
  Save();
}

std::int64_t UserModel::GetTotalExpNum() {
  auto& e = Entity();
  UserLevel::Init();
  std::int64_t total = e.expNum;
  // Adds the needs of the levels already passed: at level 3 with 40 experience, the total is the
  // needs of levels 1 and 2 plus 40.
  for (int level = 1; level < e.levelId; ++level) total += UserLevel::GetLevelInfo(level).needExpNum;
  return total;
}

// Experience inside the level is cleared as well, while the level, points, play count and no-ad
// date stay.
void UserModel::ResetHeartGemCoinItems() {
  auto& e = Entity();
  e.heartNum = 0;
  e.gemNum = 0;
  e.coinNum = 0;
  e.plusPointNum = 0;
  e.plusCoinNum = 0;
  e.plusExpNum = 0;
  e.plusTimeNum = 0;
  e.plusPassNum = 0;
  e.plusLifeNum = 0;
  e.minusAnswerNum = 0;
  e.expNum = 0;
  Save();
}

void UserModel::AddPlayReward(std::int32_t pointNum, std::int32_t expNum, std::int32_t coinNum) {
  auto& e = Entity();
  e.pointNum = SaturatingAdd(e.pointNum, pointNum);
  e.expNum = SaturatingAdd(e.expNum, expNum);
  const std::int32_t needExpNum = GetLevelInfo().needExpNum;
  // Surplus experience is dropped, not carried over: with 100 needed, 90 plus 30 ends at 100.
  if (e.expNum > needExpNum) e.expNum = needExpNum;
  e.coinNum = SaturatingAdd(e.coinNum, coinNum);
  Save();
}

// Does not save; the callers do so once after adding the rest of the reward.
void UserModel::AddItems(const PlayItem& item) {
  auto& e = Entity();
  e.plusPointNum = SaturatingAdd(e.plusPointNum, item.plusPointNum);
  e.plusCoinNum = SaturatingAdd(e.plusCoinNum, item.plusCoinNum);
  e.plusExpNum = SaturatingAdd(e.plusExpNum, item.plusExpNum);
  e.plusTimeNum = SaturatingAdd(e.plusTimeNum, item.plusTimeNum);
  e.plusPassNum = SaturatingAdd(e.plusPassNum, item.plusPassNum);
  e.plusLifeNum = SaturatingAdd(e.plusLifeNum, item.plusLifeNum);
  e.minusAnswerNum = SaturatingAdd(e.minusAnswerNum, item.minusAnswerNum);
}

void UserModel::AddItemBonus(const ItemBonus& bonus) {
  auto& e = Entity();
  e.heartNum = SaturatingAdd(e.heartNum, bonus.heartNum);
  e.gemNum = SaturatingAdd(e.gemNum, bonus.gemNum);
  e.coinNum = SaturatingAdd(e.coinNum, bonus.coinNum);
  AddItems(bonus.item);
  Save();
}

void UserModel::AddLevelupBonus(int randomId) {
  const UserLevel::Bonus bonus = userLevel.GetBonus(randomId);
  auto& e = Entity();
  // The refill comes before the bonus hearts: 2 hearts become 5, then 15 with a bonus of 10. In
  // the other order they would end at 12.
  if (e.heartNum <= 4) e.heartNum = 5;
  e.gemNum = SaturatingAdd(e.gemNum, bonus.gemNum);
  e.heartNum = SaturatingAdd(e.heartNum, bonus.heartNum);
  e.coinNum = SaturatingAdd(e.coinNum, bonus.coinNum);
  AddItems(bonus.item);
  Save();
}

}  // namespace vexilora
