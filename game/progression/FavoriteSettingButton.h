#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
class Node;
}

namespace vexilora {

// The favourite member's round icon on the top and profile screens. The
// picture goes into the child "IconImage" (or the path the props name,
// "icon").
class FavoriteSettingButton : public engine::Behaviour {
 public:
  void OnLoad() override;

  // Shows the member's photo or built-in picture; nothing changes for an
  // empty name or when no picture is found.
  void UpdateImage(const std::string& userFavorite);

  engine::Node* userMemberIconImage = nullptr;
};

}  // namespace vexilora
