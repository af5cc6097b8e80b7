#include "game/foundation/FoundationState.h"

#include "game/foundation/AppManager.h"
#include "game/foundation/DataDirectory.h"
#include "game/foundation/DemoManager.h"

namespace vexilora {

void ResetFoundationState() {
  AppManager::Reset();
  DemoManager::Reset();
  DataDirectory::Reset();
}

}  // namespace vexilora
