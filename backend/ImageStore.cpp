#include "backend/ImageStore.h"

#include "backend/Content.h"

#include <spdlog/spdlog.h>
// Private copy of the decoder, so it never clashes with another one linked
// into the same program (the game links this library too).
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#include <stb_image.h>

#include <cstdio>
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
  if (relative.empty() || relative.size() > 1024) return std::nullopt;
  fs::path path = root_;
  std::size_t start = 0;
  while (start <= relative.size()) {
    const auto slash = relative.find('/', start);
    const std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // No empty, "." or ".." component, no hidden file (the store's own
    // temporary files start with "."), no backslash or NUL.
    if (part.empty() || part.front() == '.' || part.find('\\') != std::string::npos ||
        part.find('\0') != std::string::npos)
      return std::nullopt;
    path /= part;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (!IsPictureExtension(path)) return std::nullopt;
  std::error_code ec;
  // Neither the file nor any folder on the way may be a link out of the tree.
  for (fs::path p = path; p != root_ && p.has_parent_path(); p = p.parent_path()) {
    if (fs::is_symlink(fs::symlink_status(p, ec))) return std::nullopt;
  }
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return std::nullopt;
  return path;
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

bool ImageStore::IsDecodableJpeg(const std::string& bytes) {
  if (bytes.size() < 4 || bytes.size() > 2 * 1024 * 1024) return false;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  if (data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) return false;
  int w = 0, h = 0, channels = 0;
  const int length = static_cast<int>(bytes.size());
  if (!stbi_info_from_memory(data, length, &w, &h, &channels)) return false;
  if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return false;
  stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 0);
  if (!pixels) return false;
  stbi_image_free(pixels);
  return true;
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
