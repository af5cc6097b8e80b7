/*
 * Judges the network by the kernel's interface list, read afresh on each call without sending any
 * traffic; one atomic flag, checked first, overrides that answer for all threads.
 */
#include "engine/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>

namespace engine {

namespace {
std::atomic<bool> gForcedOffline{false};
}  // namespace

bool Reachability::Active() {
  if (gForcedOffline) return false;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, so this test must come before the
    // family is read.
    if (!entry->ifa_addr) continue;
    const int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
    found = true;
  }
  freeifaddrs(list);
  return found;
}

void Reachability::SetForcedOffline(bool offline) { gForcedOffline = offline; }

bool Reachability::ForcedOffline() { return gForcedOffline; }

}  // namespace engine
