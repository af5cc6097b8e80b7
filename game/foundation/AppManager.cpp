/*
 * Builds the file paths and resource names of the icons and loads them, trying a member's chosen
 * photo before the built-in picture. The loaders pass an unusable name along as an empty path,
 * which AppUtils::GetTextureFrom turns into null, so a bad name needs no separate error path.
 */
#include "game/foundation/AppManager.h"

#include <utf8proc.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/foundation/AppUtils.h"
#include "game/foundation/DataDirectory.h"

namespace vexilora {

std::string AppManager::GetUserIconPath() { return DataDirectory::Get() + "/user.jpg"; }

// The explicit length 3 keeps the NUL in the search set; without it the literal would end after
// the backslash.
std::string AppManager::GetMemberIconPath(const std::string& name) {
  // Member names also arrive from the server (the favourite member), so
  // they must not be able to point outside the data directory.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
    engine::Log::Warn("AppManager: member name \"{}\" cannot name an icon file", name);
    return "";
  }
  return DataDirectory::Get() + "/" + name;
}

std::string AppManager::GetMemberBuiltinImageName(const std::string& name) {
  // NFD splits a composed letter: "ず" in "しずく" becomes "す" plus a combining voiced mark. The call
  // returns null for invalid UTF-8, and the name is then used undecomposed.
  utf8proc_uint8_t* nfd = utf8proc_NFD(reinterpret_cast<const utf8proc_uint8_t*>(name.c_str()));
  if (!nfd) return "members/" + name;
  std::string out = "members/" + std::string(reinterpret_cast<const char*>(nfd));
  // utf8proc allocates the result with malloc, so it is released with free after the copy is made.
  std::free(nfd);
  return out;
}

engine::TextureHandle AppManager::GetUserIconImage() {
  return AppUtils::GetTextureFrom(GetUserIconPath());
}

engine::TextureHandle AppManager::GetMemberIconImage(const std::string& name) {
  if (auto photo = AppUtils::GetTextureFrom(GetMemberIconPath(name))) return photo;
  const std::string builtin = GetMemberBuiltinImageName(name);
  if (!engine::Resources::IsSafeName(builtin)) return nullptr;
  return AppUtils::GetTextureFrom(engine::Resources::SpritePath(builtin).string());
}

void AppManager::Reset() {
  checkUpdateDate.clear();
  localQuizUpdateId = 0;
  userRankingType = 0;
  overallRankingHistoryIdStr.clear();
  mPrevSceneName.clear();
}

}  // namespace vexilora
