// OpenStore: the one place that chooses the storage engine.

#include "backend/Api.h"
#include "backend/Content.h"
#include "backend/PgOpen.h"
#include "backend/Server.h"
#include "backend/SqliteStore.h"

#include <spdlog/spdlog.h>

#include <stdexcept>

namespace vexilora::backend {

namespace fs = std::filesystem;

std::unique_ptr<Store> OpenStore(const fs::path& dataDir, const std::string& database, const fs::path& contentDir,
                                 ServerClock& clock, bool backgroundHousekeeping, bool samplePlayers) {
  // An empty dataDir is accepted when a database is named; no folder is then created.
  if (dataDir.empty() && database.empty()) throw std::runtime_error("no data folder given");
  if (!dataDir.empty()) {
    // ec is not read: the check below decides, so a folder that exists already passes and one that
    // could not be made throws with its path.
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!fs::is_directory(dataDir)) throw std::runtime_error("cannot create the data folder " + dataDir.string());
  }
  std::unique_ptr<Store> store;
  std::string where;
  if (database.empty()) {
    store = std::make_unique<SqliteStore>(dataDir / "vexilora.db", backgroundHousekeeping);
    where = dataDir.string();
  } else {
    store = OpenPgStore(database);
    where = "the PostgreSQL database";  // the address may hold a password
  }
  // This first look spares a seeded store the reading of the content files.
  if (!store->IsSeeded()) {
    SeedContent content;
    if (!contentDir.empty()) {
      content = LoadSeedContent(contentDir, samplePlayers);
    } else {
      spdlog::warn("no sample content given; the server starts empty");
    }
    // Seed does nothing when another process seeded the store meanwhile.
    store->Seed(content, clock.Now(), ElectionSchedule::Monthly());
    spdlog::info("seeded {} from {}: {} groups, {} past elections, {} sample players", where, contentDir.string(),
                 content.groups.size(), content.pastElections.size(), content.samplePlayers.size());
  }
  // Runs at every opening, not only after seeding, so that a default new to the program also
  // reaches a store seeded before it. PgStore's DefaultSetting leaves a stored value as it is.
  for (const auto& [key, value] : setting::Defaults()) store->DefaultSetting(key, value);
  return store;
}

}  // namespace vexilora::backend
