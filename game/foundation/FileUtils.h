#pragma once

#include <string>

namespace vexilora {

// Whole-file helpers of the key-value store, over the engine's file access.
class FileUtils {
 public:
  // The whole content, or "" when the file is missing or cannot be read.
  static std::string ReadText(const std::string& path);
  // Replaces the file's content atomically (temporary file, flush, rename),
  // so a crash mid-write leaves either the old value or the new one. Returns
  // false (and leaves the old file) when any step fails.
  static bool WriteTextAtomic(const std::string& path, const std::string& text);
};

}  // namespace vexilora
