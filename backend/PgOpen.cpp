/*
 * Builds the PgStore, whose constructor connects and creates any missing tables.
 */
#include "backend/PgOpen.h"

#include "backend/PgStore.h"

namespace vexilora::backend {

std::unique_ptr<Store> OpenPgStore(const std::string& conninfo) { return std::make_unique<PgStore>(conninfo); }

}  // namespace vexilora::backend
