#pragma once

#include <cstdint>
#include <string>

#include "game/foundation/AppReviewState.h"

namespace vexilora {

// Three small start-up flags kept in the key-value store: the demo draw, the
// review prompt and whether the store release is live.
class DemoManager {
 public:
  static constexpr const char* UseDemoQuizList = "use_demo_quiz_list";
  static constexpr const char* AppReview1 = "app_review1_state";
  static constexpr const char* kAppReleased = "app_released";

  // The loaded or latched release flag; 0 at process start.
  static inline std::int32_t appReleased = 0;

  // False once "use_demo_quiz_list" holds "1"; otherwise true when the server
  // asks for the demo draw (`serverValue` 1), else stores "1" and is false.
  static bool GetUseDemoQuizList(std::int32_t serverValue);
  static void ResetUseDemoQuizList();

  // The stored review state, 0 when empty. Throws std::invalid_argument or
  // std::out_of_range when the stored text is not a decimal number.
  static std::int32_t GetAppReviewState();
  static bool IsAppReview(std::int32_t state) { return GetAppReviewState() == state; }
  static bool IsAppReviewShowAppReviewPopup() { return IsAppReview(SHOW_APP_REVIEW_POPUP); }
  static void SetAppReview(std::int32_t state);
  static void ResetAppReview();

  // Takes the stored release flag when one is stored (throws like
  // GetAppReviewState when it is not a number); an empty value changes nothing.
  static void LoadAppReleased();
  static std::int32_t GetAppReleased() { return appReleased; }
  // Latches the release: `appReleased` 1, stored "1".
  static void SaveAppReleased();

  static void Reset() { appReleased = 0; }
};

}  // namespace vexilora
