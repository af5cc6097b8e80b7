/*
 * Decodes picture files held in memory to RGBA and encodes RGBA to JPEG or PNG, with stb_image for
 * reading, libjpeg for JPEG output and stb_image_write for PNG. Decode asks Size first, so a
 * picture over the pixel limit is refused from its header. Both encoders check the pixel buffer
 * with Valid and report failure as an empty vector.
 */
#include "engine/media/PictureCodec.h"

#include <stb_image.h>
#include <stb_image_write.h>

// jpeglib.h needs size_t and FILE declared first.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include <algorithm>
#include <limits>

namespace engine {

namespace {

// The manager must stay the first member: OnJpegError gets a pointer to it and casts that back to
// the whole struct.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg requires error_exit not to return, and its default ends the process; this jumps back to
// the setjmp in CompressJpeg instead.
[[noreturn]] void OnJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(error->jump, 1);
}

void IgnoreJpegMessage(j_common_ptr) {}

// Kept apart from any C++ object with a destructor, as longjmp requires.
// Returns false when libjpeg reported an error.
bool CompressJpeg(const Picture& picture, int quality, unsigned char** out, unsigned long* size) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  error.manager.output_message = IgnoreJpegMessage;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, size);
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  info.input_components = 4;
  // The input colour space has to be set before jpeg_set_defaults, which derives the file's colour
  // space from it. The quality comes after, because the defaults overwrite it.
  info.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const size_t stride = static_cast<size_t>(picture.width) * 4;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&picture.pixels[info.next_scanline * stride]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// The encoders read through raw pointers, and the fields of Picture are public, so the buffer must
// hold exactly width × height × 4 bytes.
bool Valid(const Picture& picture) {
  return !picture.Empty() &&
         picture.pixels.size() == static_cast<size_t>(picture.width) * picture.height * 4;
}

}  // namespace

std::optional<Picture> PictureCodec::Decode(std::span<const std::uint8_t> bytes) {
  const auto size = Size(bytes);
  // The product is taken in 64 bits so that it cannot overflow: 5000 × 5000 is 25,000,000, above
  // the limit of 16,777,216, and is refused.
  if (!size || static_cast<long long>(size->first) * size->second > MAX_PIXELS) {
    return std::nullopt;
  }
  // Rows top first whatever another caller set globally: the per-thread flag
  // wins over the global one.
  stbi_set_flip_vertically_on_load_thread(0);
  int width = 0, height = 0, channels = 0;
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                        &height, &channels, 4);
  if (!data) return std::nullopt;
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(data, data + static_cast<size_t>(width) * height * 4);
  stbi_image_free(data);
  return picture;
}

std::optional<Picture> PictureCodec::Decode(const std::string& bytes) {
  return Decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::pair<int, int>> PictureCodec::Size(std::span<const std::uint8_t> bytes) {
  // stb_image takes the length as an int. Decode relies on this check for its own cast.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return std::nullopt;
  }
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                             &channels)) {
    return std::nullopt;
  }
  return std::pair{width, height};
}

std::vector<std::uint8_t> PictureCodec::EncodeJpeg(const Picture& picture, int quality) {
  if (!Valid(picture)) return {};
  // Starting from null makes libjpeg allocate the buffer with malloc, which is why it is released
  // with free.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const bool ok = CompressJpeg(picture, std::clamp(quality, 1, 100), &out, &size);
  std::vector<std::uint8_t> bytes;
  if (ok && out) bytes.assign(out, out + size);
  std::free(out);
  return bytes;
}

std::vector<std::uint8_t> PictureCodec::EncodePng(const Picture& picture) {
  if (!Valid(picture)) return {};
  std::vector<std::uint8_t> bytes;
  stbi_write_png_to_func(AppendBytes, &bytes, picture.width, picture.height, 4,
                         picture.pixels.data(), picture.width * 4);
  return bytes;
}

}  // namespace engine
