// The game's embedded server keeps its store in SQLite; this program is
// linked without the PostgreSQL store (and libpq), and refuses to open one.
#include <stdexcept>

#include "backend/PgOpen.h"

namespace vexilora::backend {

std::unique_ptr<Store> OpenPgStore(const std::string&) {
  throw std::runtime_error("the game has no PostgreSQL store: a shared database is served by vexilora-server");
}

}  // namespace vexilora::backend
