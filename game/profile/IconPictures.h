#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/media/Picture.h"

// Preparing a photo the player picked for use as an icon: a readable copy,
// the centred square, a bilinear scale to the icon's size and a JPEG at
// quality 75. The member screen stores member photos with it (512 × 512);
// the user settings store the player's own icon (256 × 256).
namespace vexilora::AppUtils {

inline constexpr int USER_ICON_SIZE = 256;
inline constexpr int MEMBER_ICON_SIZE = 512;
inline constexpr int ICON_JPEG_QUALITY = 75;
// The title and media type the photo picker is opened with.
inline constexpr const char* PICK_IMAGE_TITLE = "Select a PNG image";
inline constexpr const char* PICK_IMAGE_MIME_TYPE = "image/png";

// The JPEG or PNG picture in the file at `path`. With `maxSize` > 0 a picture
// whose longer side is larger is scaled down (bilinear) to that side; -1
// asks for no limit. Nothing, logged, when the file is missing or does not
// decode.
std::optional<engine::Picture> LoadImageAtPath(const std::string& path, int maxSize);

// A copy of the decoded photo that can be read pixel by pixel: same width,
// height and channel values, no colour conversion.
engine::Picture DuplicateTexture(const engine::Picture& srcTexture);
// The centred square: a square picture unchanged; a wider one keeps the
// full height and the columns from (width − height) / 2; a taller one keeps
// the full width and the rows whose bottom edge lies (height − width) / 2
// above the bottom (integer division both ways, so an odd difference cuts
// one more column on the right, or one more row at the top).
engine::Picture ClipSquareTexture(const engine::Picture& srcTexture);
// dstWidth × dstHeight; the pixel at column x, row y (from the bottom left)
// is the bilinear sample of the source at (x / dstWidth, y / dstHeight).
engine::Picture ResizeTexture(const engine::Picture& srcTexture, int dstWidth, int dstHeight);

// The whole preparation: readable copy, centred square, `size` × `size`,
// JPEG at ICON_JPEG_QUALITY. The intermediate pictures are released before
// it returns. Empty for an empty photo.
std::vector<std::uint8_t> PrepareIconJpeg(const engine::Picture& photo, int size);

// Opens the photo picker for one picture (PICK_IMAGE_TITLE,
// PICK_IMAGE_MIME_TYPE) and hands the picked photo, decoded with `maxSize`,
// to `onPhoto` on the main thread unless `owner` is gone by then. Nothing
// when the player cancels or the file does not decode (logged).
void PickPhoto(int maxSize, std::function<void(const engine::Picture& photo)> onPhoto, engine::LifeToken owner);

// Replaces the member's icon file with `jpeg` in one step, so that a crash
// never leaves half a picture. False, logged, when there is nothing to
// write, the name names no file or the write fails.
bool StoreMemberIcon(const std::string& memberName, const std::vector<std::uint8_t>& jpeg);

}  // namespace vexilora::AppUtils
