#include "app/GameServices.h"

#include <date/date.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <system_error>

#include "app/GameEnvironment.h"
#include "backend/Server.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

namespace vexilora {

namespace {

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
  const bool writable = GameEnvironment::Prepare(options);
  if (!options.serverUrl.empty()) {
    GameEnvironment::Connect(options.serverUrl, "", options);
    return;
  }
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
  engine::Log::Info("embedded game server on {}", mEmbedded->BaseUrl());
  GameEnvironment::Connect(mEmbedded->BaseUrl(), mEmbedded->ImagesUrl(), options);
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
