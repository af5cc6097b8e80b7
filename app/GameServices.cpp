#include "app/GameServices.h"

#include <date/date.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <filesystem>

#include "backend/Server.h"
#include "engine/core/Log.h"
#include "engine/net/Reachability.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "game/foundation/DebugSettings.h"
#include "game/server/ServerSettings.h"
#include "game/ui/HouseRewardVideo.h"

namespace vexilora {

namespace {

// The server's image store is always "/images/" under its base URL.
std::string ImagesUnder(const std::string& serverUrl) {
  std::string base = serverUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/images/";
}

}  // namespace

GameServices::GameServices(const AppOptions& options) {
  engine::Log::SetDisplayLog(DebugSettings::displayLog);
  if (!options.dataDir.empty()) engine::Paths::SetDataDir(options.dataDir);
  if (!options.cacheDir.empty()) engine::Paths::SetCacheDir(options.cacheDir);
  // A save cut short by a kill leaves its temporary file behind; this process
  // has written nothing yet, so whatever temporary file is there is a leftover.
  engine::Files::RemoveLeftoverTemporaries(engine::Paths::DataDir());
  engine::Reachability::SetForcedOffline(options.offline);
  HouseRewardVideo::SetAdsEnabled(options.ads);

  if (!options.serverUrl.empty()) {
    AppSettings::kServerUrl = options.serverUrl;
    while (!AppSettings::kServerUrl.empty() && AppSettings::kServerUrl.back() == '/') {
      AppSettings::kServerUrl.pop_back();
    }
    AppSettings::kS3Path = ImagesUnder(AppSettings::kServerUrl);
  } else {
    // The embedded server logs through spdlog's default logger: keep it on
    // standard error, which leaves standard output to the automation replies.
    spdlog::set_default_logger(spdlog::stderr_color_mt("server"));
    backend::ServerOptions server;
    server.host = "127.0.0.1";
    server.port = 0;
    server.dataDir = std::filesystem::path(engine::Paths::DataDir()) / "server";
    server.threads = 8;
    // The game on its own plays against invented rivals in the player ranking.
    server.samplePlayers = true;
    if (options.now) {
      server.now = date::format("%Y-%m-%d %H:%M:%S",
                                std::chrono::floor<std::chrono::seconds>(*options.now));
    }
    mEmbedded = std::make_unique<backend::Server>();
    mEmbedded->Start(server);
    AppSettings::kServerUrl = mEmbedded->BaseUrl();
    AppSettings::kS3Path = mEmbedded->ImagesUrl();
    engine::Log::Info("embedded game server on {}", AppSettings::kServerUrl);
  }
  if (!options.imagesUrl.empty()) {
    AppSettings::kS3Path = options.imagesUrl;
    if (AppSettings::kS3Path.back() != '/') AppSettings::kS3Path += '/';
  }
}

GameServices::~GameServices() {
  if (mEmbedded) mEmbedded->Stop();
}

}  // namespace vexilora
