#pragma once

namespace vexilora {

// The two store pages the game opens: its own page (after the new-version
// popup and from the review popup) and the developer's page.
class StoreLinks {
 public:
  static bool OpenAppPage();
  static bool OpenDeveloperPage();
};

}  // namespace vexilora
