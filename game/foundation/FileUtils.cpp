/*
 * Turns the engine's optional read result into plain text, so callers cannot tell a missing file
 * from an empty one.
 */
#include "game/foundation/FileUtils.h"

#include "engine/platform/Files.h"

namespace vexilora {

std::string FileUtils::ReadText(const std::string& path) {
  return engine::Files::ReadText(path).value_or("");
}

bool FileUtils::WriteTextAtomic(const std::string& path, const std::string& text) {
  return engine::Files::ReplaceAtomically(path, std::string_view(text));
}

}  // namespace vexilora
