#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vexilora::backend {

// The picture tree served under /images/: quiz pictures, overall faces and
// the players' uploaded icons (user_image/<app id>/<name>.jpg). A request path
// is only ever looked up inside the tree; names of new files are the server's.
class ImageStore {
 public:
  explicit ImageStore(std::filesystem::path root);

  const std::filesystem::path& Root() const { return root_; }

  // The file for a request path below /images/ (already percent-decoded), or
  // nothing when the path leaves the tree, names a hidden, non-regular or
  // missing file, or is not a picture.
  std::optional<std::filesystem::path> Resolve(const std::string& relative) const;
  static std::string ContentType(const std::filesystem::path& file);

  // Copies every picture of the sample tree that the store does not have yet.
  // A player's icon there (user_image/<app id>/<name>.jpg) is copied only
  // when isPlayerIcon(app id, name) says that a player of the store has it,
  // so that a store never serves icons of players it does not hold. Answers
  // the number copied; a missing source is only logged.
  using IconFilter = std::function<bool(const std::string& appId, const std::string& name)>;
  int CopyMissingFrom(const std::filesystem::path& source, const IconFilter& isPlayerIcon) const;

  // True when bytes are a JPEG that decodes, within the picture size limit.
  static bool IsDecodableJpeg(const std::string& bytes);
  // Writes a player's icon under a new server-chosen name, atomically, and
  // answers that name (without ".jpg").
  std::string SaveUserImage(const std::string& appId, std::int64_t userId, const std::string& bytes) const;
  // The user id of an icon name SaveUserImage gives ("<user id>_<32 hex
  // digits>"); none for other names.
  static std::optional<std::int64_t> UserOfImage(const std::string& name);
  // Deletes an icon written by SaveUserImage; other names are left alone.
  void RemoveUserImage(const std::string& appId, const std::string& name) const;

 private:
  std::filesystem::path UserImageDir(const std::string& appId) const;
  std::filesystem::path root_;
};

}  // namespace vexilora::backend
