#include "backend/ImageStore.h"

#include "backend/Content.h"
#include "backend/TreePath.h"

#include <spdlog/spdlog.h>

#include <csetjmp>
#include <cstdio>
// jpeglib.h wants FILE and size_t declared first.
#include <jpeglib.h>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace vexilora::backend {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxPictureSide = 4096;

bool IsPictureExtension(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

std::string RandomHex(int bytes) {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < bytes; ++i) {
    const auto v = static_cast<unsigned>(engine() & 0xff);
    out += kDigits[v >> 4];
    out += kDigits[v & 0xf];
  }
  return out;
}

// Icon names are "<user id>_<32 hex digits>".
bool IsUserImageName(const std::string& name) {
  const auto underscore = name.find('_');
  if (underscore == std::string::npos || underscore == 0 || name.size() - underscore - 1 != 32) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i < underscore ? !(c >= '0' && c <= '9')
                       : i > underscore && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return false;
  }
  return true;
}

}  // namespace

ImageStore::ImageStore(fs::path root) : root_(std::move(root)) {
  fs::create_directories(root_);
  root_ = fs::canonical(root_);
}

std::optional<fs::path> ImageStore::Resolve(const std::string& relative) const {
  // Only pictures: checked on the name, before the disk is touched.
  if (!IsPictureExtension(fs::path(relative).filename())) return std::nullopt;
  return ResolveInTree(root_, relative);
}

std::string ImageStore::ContentType(const fs::path& file) {
  return file.extension() == ".png" ? "image/png" : "image/jpeg";
}

std::optional<std::int64_t> ImageStore::UserOfImage(const std::string& name) {
  if (!IsUserImageName(name)) return std::nullopt;
  const std::string digits = name.substr(0, name.find('_'));
  if (digits.size() > 18) return std::nullopt;
  return std::stoll(digits);
}

int ImageStore::CopyMissingFrom(const fs::path& source, const IconFilter& isPlayerIcon) const {
  std::error_code ec;
  if (source.empty() || !fs::is_directory(source, ec)) {
    spdlog::warn("sample pictures: {} is missing; the image store starts without them", source.string());
    return 0;
  }
  int copied = 0;
  for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file() || !IsPictureExtension(it->path())) continue;
    const fs::path relative = fs::relative(it->path(), source);
    if (*relative.begin() == "user_image") {
      const auto parts = std::distance(relative.begin(), relative.end());
      if (parts != 3 || relative.extension() != ".jpg" ||
          !isPlayerIcon(std::next(relative.begin())->string(), relative.stem().string()))
        continue;
    }
    const fs::path target = root_ / relative;
    if (fs::exists(target)) continue;
    fs::create_directories(target.parent_path());
    if (fs::copy_file(it->path(), target, fs::copy_options::skip_existing, ec)) ++copied;
  }
  return copied;
}

namespace {

// Walks the markers of a JPEG up to its end and answers whether it is one
// sequential (baseline or extended Huffman) frame with at most kMaxScans
// scans. Progressive and arithmetic-coded pictures, and pictures of many
// scans, cost a decoder far more than their size suggests (a small file can
// keep it busy for minutes); the game's own uploads are baseline, one scan.
constexpr int kMaxScans = 4;

bool IsSequentialJpeg(const std::string& bytes) {
  const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t pos = 2;  // after SOI
  int frames = 0;
  int scans = 0;
  while (pos + 1 < n) {
    if (d[pos] != 0xFF) return false;
    const unsigned char marker = d[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    pos += 2;
    if (marker == 0xD9) return frames == 1 && scans >= 1;  // EOI
    if (marker >= 0xD0 && marker <= 0xD7) continue;      // RSTn outside a scan
    if (pos + 1 >= n) return false;
    const std::size_t length = (static_cast<std::size_t>(d[pos]) << 8) | d[pos + 1];
    if (length < 2 || pos + length > n) return false;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // SOF0 baseline and SOF1 extended sequential, Huffman coded; every
      // other frame kind (progressive, lossless, arithmetic) is refused.
      if (marker != 0xC0 && marker != 0xC1) return false;
      if (++frames > 1) return false;
    }
    pos += length;
    if (marker == 0xDA) {  // SOS: skip the entropy-coded data that follows
      if (frames != 1 || ++scans > kMaxScans) return false;
      while (pos + 1 < n && !(d[pos] == 0xFF && d[pos + 1] != 0x00 && !(d[pos + 1] >= 0xD0 && d[pos + 1] <= 0xD7)))
        ++pos;
    }
  }
  return false;
}

struct JpegCheckError {
  jpeg_error_mgr manager;
  std::jmp_buf exit;
  int warnings = 0;
};

}  // namespace

bool ImageStore::IsDecodableJpeg(const std::string& bytes) {
  if (bytes.size() < 4 || bytes.size() > 2 * 1024 * 1024) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) return false;
  if (!IsSequentialJpeg(bytes)) return false;
  // Every scan is decoded, at an eighth of the size: the entropy-coded data
  // is all read and checked, at a small fraction of the memory and time.
  jpeg_decompress_struct cinfo{};
  JpegCheckError error;
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegCheckError*>(c->err)->exit, 1); };
  error.manager.emit_message = [](j_common_ptr c, int level) {
    if (level < 0) ++reinterpret_cast<JpegCheckError*>(c->err)->warnings;
  };
  // At an eighth of at most 4096 pixels, four components: a row never
  // exceeds this. Nothing below setjmp changes what it must free.
  std::vector<unsigned char> row(4096);
  volatile bool ok = false;
  if (setjmp(error.exit) == 0) {
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK && cinfo.image_width > 0 && cinfo.image_height > 0 &&
        cinfo.image_width <= kMaxPictureSide && cinfo.image_height <= kMaxPictureSide && !cinfo.progressive_mode) {
      cinfo.scale_num = 1;
      cinfo.scale_denom = 8;
      jpeg_start_decompress(&cinfo);
      if (static_cast<std::size_t>(cinfo.output_width) * static_cast<std::size_t>(cinfo.output_components) > row.size())
        std::longjmp(error.exit, 1);
      while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
      }
      jpeg_finish_decompress(&cinfo);
      // A warning is data that did not decode cleanly (cut short, corrupt).
      ok = error.warnings == 0;
    }
  }
  jpeg_destroy_decompress(&cinfo);
  return ok;
}

fs::path ImageStore::UserImageDir(const std::string& appId) const {
  if (!IsValidAppId(appId)) throw std::invalid_argument("bad app id for the image store");
  return root_ / "user_image" / appId;
}

std::string ImageStore::SaveUserImage(const std::string& appId, std::int64_t userId, const std::string& bytes) const {
  const fs::path dir = UserImageDir(appId);
  fs::create_directories(dir);
  const std::string name = std::to_string(userId) + "_" + RandomHex(16);
  const fs::path target = dir / (name + ".jpg");
  const fs::path temp = dir / ("." + name + ".tmp");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      throw std::runtime_error("cannot write " + temp.string());
    }
  }
  fs::rename(temp, target);
  return name;
}

void ImageStore::RemoveUserImage(const std::string& appId, const std::string& name) const {
  if (!IsUserImageName(name) || !IsValidAppId(appId)) return;
  std::error_code ec;
  fs::remove(UserImageDir(appId) / (name + ".jpg"), ec);
}

}  // namespace vexilora::backend
