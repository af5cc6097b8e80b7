/*
 * Switches buttons on or off across a widget tree and turns picture files into textures.
 * GetTextureFrom reads and decodes the file anew on each call, so callers that need a picture
 * often should keep the handle.
 */
#include "game/foundation/AppUtils.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/media/PictureCodec.h"
#include "engine/platform/Files.h"

namespace vexilora::AppUtils {

void EnableUI(engine::Node& gObject, bool enable) {
  if (auto* button = gObject.button()) button->interactable = enable;
}

void EnableUIWithChildren(engine::Node& gObject, bool enable) {
  EnableUI(gObject, enable);
  // A node without a button is still descended into, so buttons nested in plain containers are
  // reached.
  for (const auto& child : gObject.children()) EnableUIWithChildren(*child, enable);
}

engine::TextureHandle GetTextureFrom(const std::string& imagePath) {
  // An empty path is an expected input: AppManager passes one for a member name it refused.
  if (imagePath.empty() || !engine::Files::Exists(imagePath) || engine::Files::IsFolder(imagePath)) {
    return nullptr;
  }
  const auto bytes = engine::Files::ReadBytes(imagePath);
  if (!bytes) return nullptr;
  auto picture = engine::PictureCodec::Decode(std::span<const std::uint8_t>(*bytes));
  if (!picture || picture->Empty()) {
    engine::Log::Warn("AppUtils: {} is not a picture that can be read", imagePath);
    return nullptr;
  }
  auto texture = std::make_shared<engine::Texture>();
  texture->width = picture->width;
  texture->height = picture->height;
  texture->rgba = std::move(picture->pixels);
  return texture;
}

}  // namespace vexilora::AppUtils
