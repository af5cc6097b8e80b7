#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vexilora::backend {

// The regular file that a request path names inside the folder root (already
// percent-decoded, relative to root), or nothing when the path could leave the
// folder or names anything else. The name is checked before the disk is
// touched: no empty, "." or ".." component, no hidden name (a store's own
// temporary files start with "."), no backslash or NUL, at most 1024 bytes.
// Then neither the file nor any folder on the way below root may be a
// symbolic link. root must be canonical.
std::optional<std::filesystem::path> ResolveInTree(const std::filesystem::path& root, std::string_view relative);

}  // namespace vexilora::backend
