#include "game/foundation/TextResource.h"

#include "engine/core/Log.h"
#include "game/BuildInfo.h"
#include "game/foundation/FileUtils.h"

namespace vexilora {

std::string LoadTextResource(const std::string& name) {
  const std::string path = std::string(kSourceDir) + "/assets/text/" + name + ".txt";
  std::string text = FileUtils::ReadText(path);
  if (text.empty()) engine::Log::Error("text resource \"{}\" not found at {}", name, path);
  return text;
}

}  // namespace vexilora
