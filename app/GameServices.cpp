#include "app/GameServices.h"

#include <date/date.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <system_error>

#include "backend/Server.h"
#include "engine/core/Log.h"
#include "engine/net/Reachability.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "game/foundation/DataDirectory.h"
#include "game/foundation/DebugSettings.h"
#include "game/foundation/RecordTransaction.h"
#include "game/server/ServerSettings.h"
#include "game/ui/HouseRewardVideo.h"
#include "game/ui/SaveFailureNotice.h"

namespace vexilora {

namespace {

// The server's image store is always "/images/" under its base URL.
std::string ImagesUnder(const std::string& serverUrl) {
  std::string base = serverUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/images/";
}

// A fresh folder under the system's temporary folder holding a copy of
// `from` (when it can be read), for a server that cannot write where its
// data lives: it opens, and shows what the data held, but keeps nothing.
std::filesystem::path ScratchCopyOf(const std::filesystem::path& from) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "vexilora-server-XXXXXX").string();
  if (ec || ::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("the data folder cannot be written and no temporary folder can be made");
  }
  const fs::path scratch = pattern;
  if (!fs::is_directory(from, ec)) return scratch;
  // Entry by entry rather than fs::copy, which would carry the source's
  // read-only modes over to the copy.
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path target = scratch / fs::relative(it->path(), from, ec);
    if (it->is_directory(ec)) {
      fs::create_directories(target, ec);
    } else if (it->is_regular_file(ec)) {
      fs::copy_file(it->path(), target, ec);
      fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    }
    if (ec) break;
  }
  if (ec) engine::Log::Warn("the game server's data could not be copied from {}: {}", from.string(), ec.message());
  return scratch;
}

}  // namespace

GameServices::GameServices(const AppOptions& options) {
  engine::Log::SetDisplayLog(DebugSettings::displayLog);
  if (!options.dataDir.empty()) engine::Paths::SetDataDir(options.dataDir);
  if (!options.cacheDir.empty()) engine::Paths::SetCacheDir(options.cacheDir);
  // A save cut short by a kill leaves its temporary file behind; this process
  // has written nothing yet, so whatever temporary file is there is a leftover.
  engine::Files::RemoveLeftoverTemporaries(engine::Paths::DataDir());
  // A commit of several records that a stop cut short is finished before
  // any record is read.
  RecordTransaction::Recover();
  const bool writable = DataDirectory::CheckWritable();
  if (!writable) engine::Log::Error("the data folder {} cannot be written: nothing can be saved", DataDirectory::Get());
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
    if (!writable) {
      mScratchServerDir = ScratchCopyOf(server.dataDir);
      server.dataDir = mScratchServerDir;
    }
    server.threads = 8;
    // The game on its own plays against invented rivals in the player ranking.
    server.samplePlayers = true;
    if (options.now) {
      server.now = date::format("%Y-%m-%d %H:%M:%S",
                                std::chrono::floor<std::chrono::seconds>(*options.now));
    }
    mEmbedded = std::make_unique<backend::Server>();
    try {
      mEmbedded->Start(server);
    } catch (...) {
      RemoveScratchServerDir();
      throw;
    }
    AppSettings::kServerUrl = mEmbedded->BaseUrl();
    AppSettings::kS3Path = mEmbedded->ImagesUrl();
    engine::Log::Info("embedded game server on {}", AppSettings::kServerUrl);
  }
  if (!options.imagesUrl.empty()) {
    AppSettings::kS3Path = options.imagesUrl;
    if (AppSettings::kS3Path.back() != '/') AppSettings::kS3Path += '/';
  }
  SaveFailureNotice::Install();
}

GameServices::~GameServices() {
  if (mEmbedded) mEmbedded->Stop();
  RemoveScratchServerDir();
}

void GameServices::RemoveScratchServerDir() {
  if (mScratchServerDir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(mScratchServerDir, ec);
  mScratchServerDir.clear();
}

}  // namespace vexilora
