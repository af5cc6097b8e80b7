/*
 * Turns a request's relative path into a regular file below a root, judging the text of each
 * component first and the disk afterwards.
 */
#include "backend/TreePath.h"

#include <system_error>

namespace vexilora::backend {

namespace fs = std::filesystem;

std::optional<fs::path> ResolveInTree(const fs::path& root, std::string_view relative) {
  if (relative.empty() || relative.size() > 1024) return std::nullopt;
  fs::path path = root;
  for (std::size_t start = 0;;) {
    const auto slash = relative.find('/', start);
    const std::string_view part = relative.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (part.empty() || part.front() == '.' || part.find('\\') != std::string_view::npos ||
        part.find('\0') != std::string_view::npos)
      return std::nullopt;
    path /= part;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  std::error_code ec;
  // Climbs from the file towards root, which is not tested itself. symlink_status looks at a link
  // instead of following it; for "a/b.js" it tests b.js, then a.
  for (fs::path p = path; p != root && p.has_parent_path(); p = p.parent_path()) {
    if (fs::is_symlink(fs::symlink_status(p, ec))) return std::nullopt;
  }
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return std::nullopt;
  return path;
}

}  // namespace vexilora::backend
