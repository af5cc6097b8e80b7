#include "game/foundation/TextResource.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/BuildInfo.h"
#include "game/foundation/FileUtils.h"

namespace vexilora {

std::string LoadTextResource(const std::string& name) {
  std::string text = engine::Resources::TextResource(name);
  // Until the app (or a test) points the engine at its assets, the source
  // tree's own assets folder serves.
  if (text.empty() && engine::Resources::IsSafeName(name)) {
    text = FileUtils::ReadText(std::string(kSourceDir) + "/assets/text/" + name + ".txt");
  }
  if (text.empty()) engine::Log::Error("text resource \"{}\" not found", name);
  return text;
}

}  // namespace vexilora
