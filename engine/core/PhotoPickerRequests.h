#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Lifetime.h"

namespace engine {

// Requests to pick one picture from the phone's gallery. The game asks
// through Request(); whoever can answer (the platform's picker, or the
// automation runner's `pick FILE`) answers through Answer(). The answer (a
// file path, or nothing when the player cancelled) is delivered on the main
// thread at the next frame, unless the owner is gone by then.
class PhotoPickerRequests {
 public:
  using Callback = std::function<void(std::optional<std::string> path)>;
  // Called for each request when set (the platform's picker).
  using Handler = std::function<void()>;

  static void Request(Callback onPicked, LifeToken owner = {});
  static bool HasPending();
  // Answers the pending request; with none pending, the answer is kept for
  // the next request. Returns whether a request was waiting.
  static bool Answer(std::optional<std::string> path);
  static void SetHandler(Handler handler);
  static void Reset();
};

}  // namespace engine
