/*
 * Shows a rank on a row's panel as either a picture or text and marks first place with a crown.
 */
#include "game/rankings/RankViews.h"

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "game/server/ResponseRecords.h"

namespace vexilora::RankViews {

int Show(engine::Node& panel, const std::string& ranking, const RankStyle& style) {
  // Parsed before any part changes, so a malformed rank leaves the panel as it was.
  const int rank = ParseServerInt(ranking, "ranking");
  const bool picture = rank <= style.picturesUpTo;
  if (auto* text = panel.Find("RankingText")) {
    text->SetActive(!picture);
    if (!picture && text->text()) text->text()->value = ranking + "位";
  }
  if (auto* image = panel.Find("RankingImage")) {
    image->SetActive(picture);
    if (picture) {
      auto& component = image->image() ? *image->image() : image->AddImage();
      component.texture.reset();
      // Rank "2" gives the sprite "rank02"; firstSuffix is added for rank 1 only.
      component.sprite = "rank0" + ranking + (rank == 1 ? style.firstSuffix : "");
    }
  }
  if (auto* crown = panel.Find("CrownImage")) crown->SetActive(rank == 1);
  return rank;
}

}  // namespace vexilora::RankViews
