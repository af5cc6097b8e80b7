/*
 * Holds the one shared record of requests still to be settled and writes it back on each change.
 * The setters and clears edit the entity and call Save themselves, so a caller needs no further
 * step. Entity loads the record on first use, whichever instance asks.
 */
#include "game/progression/PendingCreditModel.h"

#include <unistd.h>

#include <array>
#include <cstdint>

#include "engine/core/Random.h"
#include "game/foundation/RecordStore.h"

namespace vexilora {

void PendingCreditModel::Load() {
  if (entity) return;
  entity = std::make_unique<PendingCreditEntity>(RecordStore::Load<PendingCreditEntity>(repository, storeName));
}

void PendingCreditModel::Save() { RecordStore::Save(repository, storeName, Entity()); }

PendingCreditEntity& PendingCreditModel::Entity() {
  if (!entity) Load();
  return *entity;
}

void PendingCreditModel::SetVote(const PendingVote& vote) {
  Entity().vote = vote;
  Save();
}

void PendingCreditModel::ClearVote() {
  Entity().vote.reset();
  Save();
}

void PendingCreditModel::SetLevelup(const PendingLevelup& levelup) {
  Entity().levelup = levelup;
  Save();
}

void PendingCreditModel::ClearLevelup() {
  Entity().levelup.reset();
  Save();
}

std::string PendingCreditModel::NewVoteId() {
  // Not the game's seeded generator: two installs started with the same
  // seed must not send the same id.
  std::array<std::uint8_t, 16> bytes{};
  // Without system entropy the id falls back on the shared game generator rather than failing.
  if (::getentropy(bytes.data(), bytes.size()) != 0) {
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(engine::Random::Shared().Range(0, 256));
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string id;
  for (const std::uint8_t byte : bytes) {
    // High half first: byte 0x3F adds "3f", so 16 bytes make 32 digits.
    id += digits[byte >> 4];
    id += digits[byte & 0xF];
  }
  return id;
}

// Only memory is cleared; the next Entity call reads the stored record again.
void PendingCreditModel::Reset() {
  entity.reset();
  voteInFlight = false;
  levelupInFlight = false;
}

}  // namespace vexilora
