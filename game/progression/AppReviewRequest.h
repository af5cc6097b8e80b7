#pragma once

#include "engine/core/Lifetime.h"
#include "game/server/NetworUtils.h"

namespace vexilora {

// The review gate's question to the server ("/ref.py"), asked by the level
// select and the pre-play screens while the review-prompt state is
// GO_CHECK_TO_SERVER. Only `ret` 1 with `data` "1" moves the state on, to
// SHOW_APP_REVIEW_POPUP; any other answer or a failed request changes
// nothing and shows nothing.
class AppReviewRequest {
 public:
  // Sends the question when the state asks for it; returns whether it did.
  static bool RequestIfNeeded(const NetworUtils& network, engine::LifeToken owner = {});
  // Applies an answer; true when the state moved on.
  static bool Apply(const ResponseData& data);
  // The stored state read for the gate: an unreadable value counts as
  // GO_CHECK_TO_SERVER, so that the server is asked again.
  static std::int32_t State();
};

}  // namespace vexilora
