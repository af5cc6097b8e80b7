/*
 * Looks up the label of an event type and passes it with the parameters to the shared analytics
 * client.
 */
#include "game/ui/AppLog.h"

#include "engine/core/Log.h"
#include "game/foundation/AnalyticsClient.h"

namespace vexilora {

void AppLog::logType(Types type, const std::map<std::string, std::string>& parameters) const {
  // A negative type wraps to a huge index here, so the single upper bound rejects it too.
  const auto index = static_cast<size_t>(type);
  if (index >= typeLabels.size()) {
    engine::Log::Warn("AppLog: unknown event type {}", static_cast<int>(type));
    return;
  }
  AnalyticsClient::Shared().SendEvent(typeLabels[index], parameters);
}

}  // namespace vexilora
