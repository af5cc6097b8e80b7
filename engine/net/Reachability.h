#pragma once

namespace engine {

// Whether the machine has a network to reach the server through. It never
// blocks a request; screens use it to show their network notice.
class Reachability {
 public:
  // True when some network interface other than loopback is up and has an
  // IPv4 or IPv6 address, unless offline mode is forced.
  static bool Active();
  static bool NotActive() { return !Active(); }

  // Forces "no network" (the --offline flag) or lifts it.
  static void SetForcedOffline(bool offline);
  static bool ForcedOffline();
};

}  // namespace engine
