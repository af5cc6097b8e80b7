/*
 * Each call reads its address from AppSettings at that moment, logs it, and hands it to the
 * platform opener, whose result goes back to the caller unchanged.
 */
#include "game/server/StoreLinks.h"

#include "engine/core/Log.h"
#include "engine/platform/OpenUrl.h"
#include "game/server/ServerSettings.h"

namespace vexilora {

bool StoreLinks::OpenAppPage() {
  const auto url = AppSettings::kAppStoreUrl();
  engine::Log::Debug("open store page {}", url);
  return engine::OpenUrl(url);
}

bool StoreLinks::OpenDeveloperPage() {
  const auto url = AppSettings::kDeveloperStoreUrl();
  engine::Log::Debug("open developer page {}", url);
  return engine::OpenUrl(url);
}

}  // namespace vexilora
