#pragma once

#include <memory>
#include <string>

#include "backend/Store.h"

namespace vexilora::backend {

// The store in the PostgreSQL database `conninfo` names. It lives in the
// library vexilora_backend_pg, apart from the SQLite store, so that a program
// that never opens PostgreSQL (the game's embedded server) need not load
// libpq; such a program links a version of this that refuses instead.
std::unique_ptr<Store> OpenPgStore(const std::string& conninfo);

}  // namespace vexilora::backend
