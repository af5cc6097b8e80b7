#include "game/foundation/DataDirectory.h"

#include "engine/platform/Paths.h"

namespace vexilora {

// The platform's data folder is the one source of truth; this class only
// names it for the game.
std::string DataDirectory::Get() { return engine::Paths::DataDir(); }

void DataDirectory::Set(const std::string& path) { engine::Paths::SetDataDir(path); }

void DataDirectory::Reset() { engine::Paths::SetDataDir(""); }

}  // namespace vexilora
