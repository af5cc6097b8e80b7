/*
 * Gates the review popup behind a server answer kept as a stored state. The request goes out while
 * the state is GO_CHECK_TO_SERVER, and the state is tested again when the answer arrives.
 */
#include "game/progression/AppReviewRequest.h"

#include <exception>

#include "engine/core/Log.h"
#include "game/foundation/AppReviewState.h"
#include "game/foundation/DemoManager.h"
#include "game/server/Endpoints.h"

namespace vexilora {

std::int32_t AppReviewRequest::State() {
  try {
    return DemoManager::GetAppReviewState();
  } catch (const std::exception& e) {
    engine::Log::Warn("review state is unreadable ({}); asking the server again", e.what());
    return GO_CHECK_TO_SERVER;
  }
}

bool AppReviewRequest::Apply(const ResponseData& data) {
  if (data.ret != 1 || data.data != "1") return false;
  // A late answer must not undo a review the player already went to write.
  if (State() != GO_CHECK_TO_SERVER) return false;
  DemoManager::SetAppReview(SHOW_APP_REVIEW_POPUP);
  return true;
}

bool AppReviewRequest::RequestIfNeeded(const NetworUtils& network, engine::LifeToken owner) {
  if (State() != GO_CHECK_TO_SERVER) return false;
  // The returned true means sent, not accepted. The empty failure callback leaves the state alone,
  // so a later call asks again.
  network.Request<ResponseData>(
      "ref", Endpoints::Ref(), [](const ResponseData& data) { Apply(data); }, [] {}, owner);
  return true;
}

}  // namespace vexilora
