/*
 * Delegates to each owner's own Reset; the analytics one only turns sending back on and leaves the
 * log files already written in place.
 */
#include "game/foundation/FoundationState.h"

#include "game/foundation/AnalyticsClient.h"
#include "game/foundation/AppManager.h"
#include "game/foundation/DataDirectory.h"
#include "game/foundation/DemoManager.h"
#include "game/foundation/RecordTransaction.h"

namespace vexilora {

void ResetFoundationState() {
  AppManager::Reset();
  DemoManager::Reset();
  DataDirectory::Reset();
  RecordTransaction::Reset();
  AnalyticsClient::Shared().Reset();
}

}  // namespace vexilora
