/*
 * Turns a picked photo into a member or user icon. PickPhoto gets a path from the picker and
 * decodes it through LoadImageAtPath, PrepareIconJpeg crops, scales and encodes the picture, and
 * StoreMemberIcon writes the bytes. Failures show up as an empty optional, an empty byte list or
 * false, and each step checks for the empty result of the one before.
 */
#include "game/profile/IconPictures.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/Log.h"
#include "engine/media/PictureCodec.h"
#include "engine/media/PictureTransform.h"
#include "engine/platform/Files.h"
#include "engine/platform/PhotoPicker.h"
#include "game/foundation/AppManager.h"

namespace vexilora::AppUtils {

std::optional<engine::Picture> LoadImageAtPath(const std::string& path, int maxSize) {
  if (path.empty() || !engine::Files::Exists(path) || engine::Files::IsFolder(path)) {
    engine::Log::Warn("icon picture: no file at {}", path);
    return std::nullopt;
  }
  const auto bytes = engine::Files::ReadBytes(path);
  if (!bytes) {
    engine::Log::Warn("icon picture: cannot read {}", path);
    return std::nullopt;
  }
  // The span only views the bytes, so they have to stay alive until decoding is done.
  auto picture = engine::PictureCodec::Decode(std::span<const std::uint8_t>(*bytes));
  if (!picture || picture->Empty()) {
    engine::Log::Warn("icon picture: {} is not a picture that can be read", path);
    return std::nullopt;
  }
  const int longer = std::max(picture->width, picture->height);
  // With a limit of 1024, a picture of 4000 × 3000 gets the factor 0.256 and becomes 1024 × 768. A
  // limit of 0 or below skips the scaling.
  if (maxSize > 0 && longer > maxSize) {
    const double f = static_cast<double>(maxSize) / longer;
    // Rounding could bring a very thin picture to 0: a side of 1 times 0.256 rounds to 0 and is
    // kept at 1.
    const int w = std::max(1, static_cast<int>(std::lround(picture->width * f)));
    const int h = std::max(1, static_cast<int>(std::lround(picture->height * f)));
    return engine::PictureTransform::ResizeBilinear(*picture, w, h);
  }
  return picture;
}

engine::Picture DuplicateTexture(const engine::Picture& srcTexture) { return srcTexture; }

engine::Picture ClipSquareTexture(const engine::Picture& srcTexture) {
  return engine::PictureTransform::ClipSquare(srcTexture);
}

engine::Picture ResizeTexture(const engine::Picture& srcTexture, int dstWidth, int dstHeight) {
  return engine::PictureTransform::ResizeBilinear(srcTexture, dstWidth, dstHeight);
}

std::vector<std::uint8_t> PrepareIconJpeg(const engine::Picture& photo, int size) {
  // An empty result here is what StoreMemberIcon later refuses to write.
  if (photo.Empty() || size <= 0) return {};
  engine::Picture icon;
  {
    // A photo of 800 × 600 with size 512 becomes 600 × 600 and then 512 × 512. The crop comes
    // before the scaling, so the picture is not distorted. The block frees both large copies
    // before encoding starts.
    const engine::Picture readable = DuplicateTexture(photo);
    const engine::Picture square = ClipSquareTexture(readable);
    icon = ResizeTexture(square, size, size);
  }
  return engine::PictureCodec::EncodeJpeg(icon, ICON_JPEG_QUALITY);
}

void PickPhoto(int maxSize, std::function<void(const engine::Picture& photo)> onPhoto, engine::LifeToken owner) {
  engine::PhotoPicker::Pick(
      PICK_IMAGE_TITLE, PICK_IMAGE_MIME_TYPE,
      [maxSize, onPhoto = std::move(onPhoto)](std::optional<std::string> path) {
        if (!path) return;  // cancelled
        auto photo = LoadImageAtPath(*path, maxSize);
        // A file that did not decode has been logged already, so onPhoto is simply not called.
        if (photo && onPhoto) onPhoto(*photo);
      },
      std::move(owner));
}

bool StoreMemberIcon(const std::string& memberName, const std::vector<std::uint8_t>& jpeg) {
  const std::string file = AppManager::GetMemberIconPath(memberName);
  // Checked before writing, so that an empty picture never replaces an existing icon.
  if (jpeg.empty() || file.empty()) {
    engine::Log::Warn("icon picture: no icon file for member \"{}\"", memberName);
    return false;
  }
  if (!engine::Files::ReplaceAtomically(file, jpeg)) {
    engine::Log::Warn("icon picture: cannot write {}", file);
    return false;
  }
  return true;
}

}  // namespace vexilora::AppUtils
