#include "game/foundation/AppManager.h"

#include <utf8proc.h>

#include <cstdlib>

#include "game/foundation/DataDirectory.h"

namespace vexilora {

std::string AppManager::GetUserIconPath() { return DataDirectory::Get() + "/user.jpg"; }

std::string AppManager::GetMemberIconPath(const std::string& name) {
  return DataDirectory::Get() + "/" + name;
}

std::string AppManager::GetMemberBuiltinImageName(const std::string& name) {
  utf8proc_uint8_t* nfd = utf8proc_NFD(reinterpret_cast<const utf8proc_uint8_t*>(name.c_str()));
  if (!nfd) return "members/" + name;
  std::string out = "members/" + std::string(reinterpret_cast<const char*>(nfd));
  std::free(nfd);
  return out;
}

void AppManager::Reset() {
  checkUpdateDate.clear();
  localQuizUpdateId = 0;
  userRankingType = 0;
  overallRankingHistoryIdStr.clear();
  mPrevSceneName.clear();
}

}  // namespace vexilora
