/*
 * Converts between encoded picture bytes and RGBA pictures. Decode sends bytes with a JPEG
 * signature to libjpeg and all others to stb_image, checking the declared pixel count before
 * pixels are decoded; the encoders use libjpeg for JPEG and stb_image_write for PNG. libjpeg
 * reports fatal errors through a callback that must not return, so both libjpeg functions set a
 * jump point first and turn such an error into false.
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
#include <chrono>
#include <limits>

namespace engine {

namespace {

// The manager must stay the first member: libjpeg hands back only a pointer to it, which
// OnJpegError casts to the whole struct to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which would exit the process. Control resumes at the setjmp
// of the function that was running, with the value 1.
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
  // With a null buffer and size 0, as EncodeJpeg passes, libjpeg allocates the output itself and
  // the caller has to free it.
  jpeg_mem_dest(&info, out, size);
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  // The input layout must be set before jpeg_set_defaults, which chooses the file's colour space
  // from it. The fourth byte of each pixel is skipped.
  info.input_components = 4;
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

// Ends a decode that has read more scans than any real picture has, or has
// run past its time; called by libjpeg at every scan and between rows.
struct JpegProgress {
  jpeg_progress_mgr manager;
  std::chrono::steady_clock::time_point deadline;
};

void OnJpegProgress(j_common_ptr info) {
  const auto* progress = reinterpret_cast<const JpegProgress*>(info->progress);
  const auto* decompress = reinterpret_cast<const jpeg_decompress_struct*>(info);
  // Scan 64 still passes and scan 65 stops the decode. error_exit is OnJpegError here, so it jumps
  // back into DecompressJpeg instead of returning.
  if (decompress->input_scan_number > PictureCodec::MAX_JPEG_SCANS ||
      std::chrono::steady_clock::now() > progress->deadline) {
    (*info->err->error_exit)(info);
  }
}

// CMYK as Adobe's tools write it (inverted), to RGBA in place.
void CmykToRgba(std::uint8_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, pixels += 4) {
    const unsigned k = pixels[3];
    // In inverted CMYK 255 means no ink, so each colour is scaled by k / 255; adding 127 rounds to
    // nearest. A value of 200 with k 128 gives (25600 + 127) / 255 = 100.
    for (int c = 0; c < 3; ++c) pixels[c] = static_cast<std::uint8_t>((pixels[c] * k + 127) / 255);
    pixels[3] = 255;
  }
}

// Kept apart from any C++ object with a destructor, as longjmp requires:
// `picture` belongs to the caller. Returns false when libjpeg reported an
// error, the picture is too large, or a bound of the decode was reached.
bool DecompressJpeg(const std::uint8_t* data, std::size_t size, Picture* picture) {
  jpeg_decompress_struct info;
  JpegError error;
  JpegProgress progress;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  error.manager.output_message = IgnoreJpegMessage;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  progress.manager.progress_monitor = OnJpegProgress;
  progress.deadline = std::chrono::steady_clock::now() +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<double>(PictureCodec::MAX_DECODE_SECONDS));
  // Has to follow jpeg_create_decompress, which clears the struct apart from its error manager.
  info.progress = &progress.manager;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Checked between the header and the start of decompression, before the pixel buffer is sized:
  // 4096 x 4096 passes, 4097 x 4096 does not.
  if (static_cast<long long>(info.image_width) * info.image_height > PictureCodec::MAX_PIXELS) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  // libjpeg cannot turn CMYK or YCCK into RGB, so these come out as CMYK and are converted at the
  // end. Both outputs take four bytes a pixel, so one stride and buffer size serve either.
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  // A progressive picture's scans are all read here.
  jpeg_start_decompress(&info);
  picture->width = static_cast<int>(info.output_width);
  picture->height = static_cast<int>(info.output_height);
  picture->pixels.resize(static_cast<std::size_t>(picture->width) * picture->height * 4);
  const std::size_t stride = static_cast<std::size_t>(picture->width) * 4;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &picture->pixels[info.output_scanline * stride];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (cmyk) CmykToRgba(picture->pixels.data(), picture->pixels.size() / 4);
  return true;
}

// Matches the start-of-image marker FF D8 and the FF that opens the next marker; the length test
// comes first so short input is never indexed.
bool IsJpeg(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// stb_image_write may deliver a file in several pieces, so each is added to the end of the vector
// passed as context.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// The encoders find rows from width and height alone, so a buffer of any other length would be
// misread.
bool Valid(const Picture& picture) {
  return !picture.Empty() &&
         picture.pixels.size() == static_cast<size_t>(picture.width) * picture.height * 4;
}

}  // namespace

std::optional<Picture> PictureCodec::Decode(std::span<const std::uint8_t> bytes) {
  if (IsJpeg(bytes)) {
    Picture picture;
    if (!DecompressJpeg(bytes.data(), bytes.size(), &picture)) return std::nullopt;
    return picture;
  }
  // Size also refuses empty input and input longer than an int can count, which the cast in the
  // load call below relies on.
  const auto size = Size(bytes);
  if (!size || static_cast<long long>(size->first) * size->second > MAX_PIXELS) {
    return std::nullopt;
  }
  // Rows top first whatever another caller set globally: the per-thread flag
  // wins over the global one.
  stbi_set_flip_vertically_on_load_thread(0);
  int width = 0, height = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count and
  // is not used.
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

// MAX_PIXELS is not applied here, so a size can come back for a picture that Decode refuses.
std::optional<std::pair<int, int>> PictureCodec::Size(std::span<const std::uint8_t> bytes) {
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
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // A quality outside the range is pulled to its nearer end: 0 becomes 1 and 150 becomes 100.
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
