#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace vexilora {

// The count under one play item of the pre-play screen: with no stock, the
// coin picture and the item's price (it will be paid in coins); otherwise
// the ticket picture and the stock that will be left after this play.
//
// Parts (props may name other paths): "IconImage", "NumText".
class PlayItemCountView : public engine::Behaviour {
 public:
  static constexpr const char* COIN_SPRITE = "use_coin";
  static constexpr const char* TICKET_SPRITE = "use_ticket";

  void OnLoad() override;

  void SetItemNum(std::int32_t currentItemNum, std::int32_t tmpItemNum, std::int32_t coinNum);

  engine::Image* iconImage = nullptr;
  engine::Text* numText = nullptr;
};

}  // namespace vexilora
