/*
 * Picks picture and number for a play item by whether any stock is left, skipping the icon if the
 * template has none.
 */
#include "game/progression/PlayItemCountView.h"

#include <string>

#include "engine/core/Node.h"
#include "game/common/ViewHelpers.h"

namespace vexilora {

void PlayItemCountView::OnLoad() {
  if (auto* n = node().Find(views::Prop(props(), "iconImage", "IconImage")))
    iconImage = n->image() ? n->image() : &n->AddImage();
  numText = views::TextAt(node(), views::Prop(props(), "numText", "NumText"));
}

void PlayItemCountView::SetItemNum(std::int32_t currentItemNum, std::int32_t tmpItemNum,
                                   std::int32_t coinNum) {
  // Stock 0 with price 300 shows the coin and "300"; stock 3 with 2 left afterwards shows the
  // ticket and "2".
  const bool payInCoins = currentItemNum <= 0;
  if (iconImage) iconImage->sprite = payInCoins ? COIN_SPRITE : TICKET_SPRITE;
  views::SetText(numText, std::to_string(payInCoins ? coinNum : tmpItemNum));
}

}  // namespace vexilora
