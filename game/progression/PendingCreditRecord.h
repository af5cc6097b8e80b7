#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vexilora {

// A finished play's vote that the server may have counted and the game has
// not credited yet: what the request carried and what the play earns.
struct PendingVote {
  // Sent with the vote: the server counts one id once, however often it is
  // sent.
  std::string voteId;
  std::string member;
  bool isWeek = false;
  // The play's reward.
  std::int32_t pointNum = 0;
  std::int32_t expNum = 0;
  std::int32_t coinNum = 0;
  // The play's counters the challenges take.
  std::int32_t correctCount = 0;
  std::int32_t wrongCount = 0;
  std::int32_t passCount = 0;
  std::int32_t excellentCount = 0;
  std::int32_t sumComboCount = 0;
  std::int32_t maxComboCount = 0;

  nlohmann::ordered_json ToJson() const;
  void FromJson(const nlohmann::json& json);
};

// A level-up asked of the server and not yet paid: the level it raises and
// the reward drawn for it.
struct PendingLevelup {
  std::int32_t fromLevel = 0;
  std::int32_t bonusId = 0;

  nlohmann::ordered_json ToJson() const;
  void FromJson(const nlohmann::json& json);
};

// Stored under "pending_credit": what the server has been asked for and the
// game has yet to settle; empty when nothing is.
struct PendingCreditEntity {
  std::optional<PendingVote> vote;
  std::optional<PendingLevelup> levelup;

  nlohmann::ordered_json ToJson() const;
  void FromJson(const nlohmann::json& json);
};

}  // namespace vexilora
