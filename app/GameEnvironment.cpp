#include "app/GameEnvironment.h"

#include "engine/core/Log.h"
#include "engine/net/Reachability.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "game/foundation/DataDirectory.h"
#include "game/foundation/DebugSettings.h"
#include "game/server/ServerSettings.h"
#include "game/ui/HouseRewardVideo.h"
#include "game/ui/SaveFailureNotice.h"

namespace vexilora {

bool GameEnvironment::Prepare(const AppOptions& options) {
  engine::Log::SetDisplayLog(DebugSettings::displayLog);
  if (!options.dataDir.empty()) engine::Paths::SetDataDir(options.dataDir);
  if (!options.cacheDir.empty()) engine::Paths::SetCacheDir(options.cacheDir);
  // A save cut short by a kill leaves its temporary file behind; this process
  // has written nothing yet, so whatever temporary file is there is a leftover.
  engine::Files::RemoveLeftoverTemporaries(engine::Paths::DataDir());
  const bool writable = DataDirectory::CheckWritable();
  if (!writable) engine::Log::Error("the data folder {} cannot be written: nothing can be saved", DataDirectory::Get());
  engine::Reachability::SetForcedOffline(options.offline);
  HouseRewardVideo::SetAdsEnabled(options.ads);
  return writable;
}

void GameEnvironment::Connect(const std::string& serverUrl, const std::string& imagesUrl, const AppOptions& options) {
  AppSettings::kServerUrl = serverUrl;
  while (!AppSettings::kServerUrl.empty() && AppSettings::kServerUrl.back() == '/') AppSettings::kServerUrl.pop_back();
  // The server's image store is "/images/" under its base URL unless it says otherwise.
  AppSettings::kS3Path = imagesUrl.empty() ? AppSettings::kServerUrl + "/images/" : imagesUrl;
  if (!options.imagesUrl.empty()) {
    AppSettings::kS3Path = options.imagesUrl;
    if (AppSettings::kS3Path.back() != '/') AppSettings::kS3Path += '/';
  }
  SaveFailureNotice::Install();
}

}  // namespace vexilora
