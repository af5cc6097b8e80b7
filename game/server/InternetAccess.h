#pragma once

#include "engine/net/Reachability.h"

namespace vexilora {

// Whether the platform reports a network. Screens check NotActive() when they
// load to show their network notice; it never blocks a request.
class InternetAccess {
 public:
  static bool Active() { return engine::Reachability::Active(); }
  static bool NotActive() { return !Active(); }
};

}  // namespace vexilora
