#include "game/progression/FavoriteSettingButton.h"

#include "engine/core/Node.h"
#include "game/foundation/AppManager.h"
#include "game/progression/ViewHelpers.h"

namespace vexilora {

void FavoriteSettingButton::OnLoad() {
  userMemberIconImage = node().Find(views::Prop(props(), "icon", "IconImage"));
}

void FavoriteSettingButton::UpdateImage(const std::string& userFavorite) {
  if (userFavorite.empty() || !userMemberIconImage) return;
  auto picture = AppManager::GetMemberIconImage(userFavorite);
  if (!picture) return;
  auto& image = userMemberIconImage->image() ? *userMemberIconImage->image() : userMemberIconImage->AddImage();
  image.texture = picture;
}

}  // namespace vexilora
