#pragma once

#include <cstdint>

namespace vexilora {

// State of the store-review prompt, stored as its decimal value.
enum AppReviewState : std::int32_t {
  GO_CHECK_TO_SERVER = 0,     // ask the server
  SHOW_APP_REVIEW_POPUP = 1,  // the server said to ask the player for a review
  APP_REVIEWED = 2,           // the player went to the store page from the prompt
};

}  // namespace vexilora
