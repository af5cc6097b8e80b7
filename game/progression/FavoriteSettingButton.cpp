/*
 * Finds the icon node at load and later puts the given member's face on it; an empty name keeps
 * the earlier picture.
 */
#include "game/progression/FavoriteSettingButton.h"

#include "engine/core/Node.h"
#include "game/common/ViewHelpers.h"

namespace vexilora {

void FavoriteSettingButton::OnLoad() {
  userMemberIconImage = node().Find(views::Prop(props(), "icon", "IconImage"));
}

void FavoriteSettingButton::UpdateImage(const std::string& userFavorite) {
  if (!userFavorite.empty()) views::ShowMemberFace(userMemberIconImage, userFavorite);
}

}  // namespace vexilora
